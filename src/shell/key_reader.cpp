#include "shell/key_reader.h"

#include "input/event_queue.h"
#include "pc/machine/paste.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"

EditWaitRec EditWait;

namespace {

bool EditWakes()
{
    return KeyHead != KeyTail || EventsWaiting() ||
           (EditWait.WorkWaits != nullptr && EditWait.WorkWaits());
}

bool LineWakes()
{
    return KeyHead != KeyTail || EventsWaiting() || PasteAvailable() > 0;
}

bool WaitEdit()
{
    if (EditWait.Between != nullptr && EditWait.Between())
        return false;
    // A step that takes an event (a mouse move, say) has done its work; one that finds nothing
    // waiting and nothing due sleeps until the next input interrupt.
    bool eventWaited = InputPending() || EventsWaiting();
    if (KeyReady())
        return true;
    if (EditWait.Idle != nullptr && EditWait.Idle())
        return false;
    if (!eventWaited) {
        if (EditWait.Sleeping != nullptr)
            EditWait.Sleeping(true);
        WaitForInput(EditWakes);
        if (EditWait.Sleeping != nullptr)
            EditWait.Sleeping(false);
    }
    return false;
}

} // namespace

bool WaitKey(KeyWait how)
{
    switch (how) {
    case KeyWait::Edit: return WaitEdit();
    case KeyWait::Line:
        if (KeyReady())
            return true;
        WaitForInput(LineWakes);
        return false;
    case KeyWait::Answer: NextAnswer(); return true;
    }
    return false;
}
