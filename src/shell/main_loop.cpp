#include "shell/main_loop.h"

#include "files/emergency_save.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/device.h"
#include "pc/heap.h"
#include "pc/paste.h"
#include "pc/program.h"
#include "pc/standard_devices.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "text/paste_text.h"

#include <cstdlib>
#include <string>

namespace {

// Rows the input library confines the mouse to when the BIOS cannot tell.
constexpr uint8_t StandardRows = 25;
// Pasted codes taken per pass: a long paste goes in over many short passes.
constexpr size_t PasteRun = 4096;

// Pasted text goes into the text before the keys that wait in the event queues (they were
// typed after it); keys already in KeyQueue go first. With a menu open or a prompt being read
// the paste waits. When memory runs out the rest of what waits is dropped: one tone, not one
// for every run.
bool PasteCanGo()
{
    return !MenuActive && !PromptActive && KeyHead == KeyTail && PasteAvailable() > 0;
}

bool PasteStep()
{
    if (!PasteCanGo())
        return false;
    if (!PasteIntoText(PasteTake(PasteRun)))
        (void)PasteTake(PasteAvailable());
    return true;
}

// The heap budget of the run: SCRIVEL_HEAP (bytes) when it names a positive number, so that a
// test can run the program at its memory limit; otherwise the standard budget.
int64_t HeapBudgetForRun()
{
    const char* text = std::getenv("SCRIVEL_HEAP");
    if (text != nullptr) {
        char* end = nullptr;
        long long bytes = std::strtoll(text, &end, 10);
        if (end != text && *end == 0 && bytes > 0)
            return bytes;
    }
    return DefaultHeapBudget;
}

} // namespace

int ScrivelMain()
{
    HeapInit(HeapBudgetForRun());
    OfferStandardDevices();
    if (!PickDevice()) {
        WriteStdout("Wrong video mode\n");
        WriteStdout(std::string(NoDeviceMessage()) + "\n");
        return 0;
    }
    StartScrivel();
    do {
        MainLoopPass();
    } while (!QuitFlag);
    ShutdownScrivel();
    RunExitProcs();
    DeviceClose();
    return 0;
}

void StartScrivel()
{
    uint8_t rows = GetScreenRows();
    InitInput(80, rows != 0 ? rows : StandardRows);
    VideoInit();
    InitMenus();
    InitEditor();
    MouseHide();
    MouseMoveTo(1, 1);
    MouseShow();
    TextChanged = false;
    // From now on a closed terminal or a SIGTERM writes unsaved text to an emergency file.
    InstallEmergencySave();
}

bool MainLoopIdle = false;

void MainLoopPass()
{
    if (PasteStep())
        return;
    bool eventWaited = InputPending();
    if (PollInput()) {
        if (MenuActive)
            MenuKey();
        else
            EditKeyStep();
        return;
    }
    if (!MenuActive) {
        bool redraw = RedrawNeeded;
        IdleStep();
        if (redraw)
            return;
    }
    // A pass that took an event (a mouse move, say) has done its work; one that found nothing
    // waiting and nothing due (with a menu open nothing is ever due) sleeps until the next input
    // interrupt.
    if (!eventWaited) {
        MainLoopIdle = true;
        WaitForInput([] { return KeyHead != KeyTail || PasteCanGo(); });
        MainLoopIdle = false;
    }
}

void ShutdownScrivel()
{
    CloseMenu(MenuBar);
    MouseHide();
    SetCursorShape(StartCursor);
    FillRect(1, 1, ScreenRows, CellsPerRow, 0x07, ' ');
}
