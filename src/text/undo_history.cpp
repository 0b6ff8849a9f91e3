#include "text/undo_history.h"

#include "display/prompt_line.h"
#include "shell/editor_state.h"
#include "text/change_note.h"
#include "text/line_store.h"
#include "text/undo_step.h"

#include <deque>

namespace {

constexpr char DroppedMessage[] = "Oldest undo steps dropped";

struct HistoryRec {
    bool Started = false;
    std::deque<StepRec> Steps;
    size_t Done = 0;      // steps done: Steps[Done - 1] is the next to undo, Steps[Done] to redo
    long Saved = 0;       // Done when the text was last saved or loaded; -1 when no longer there
    size_t Bytes = 0;     // what Steps holds
    bool Dropped = false; // old steps went since the history started
    bool TellDropped = false;
    bool Restart = false; // ForgetHistory: a new history after this key
    uint32_t Generation = 0;

    // The text's lines as the last step left them, listed at the first note after the history
    // began (a load does not walk the text for a history that may stay empty).
    std::vector<LineRec*> Lines;
    bool LinesKnown = false;

    // The open step.
    bool Open = false;
    KeyWork Work = KeyWork::Command;
    PlaceRec BeforePlace = {};
    SpotRec Before = {};
    // Where a run of typing left the cursor.
    LineRec* RunLine = nullptr;
    int16_t RunCol = 0;
    bool RunInsert = true;
    bool RunBlank = false;
    bool ChangedBefore = false; // TextChanged when the key began
};

HistoryRec History;

// At the first note of a step, before anything has changed: where the step began, by numbers.
void FirstNote()
{
    if (!History.LinesKnown) {
        ListLines(&History.Lines);
        History.LinesKnown = true;
    }
    // The line number the status line shows is where the cursor's line is found first.
    NumberNear(CurLineNo - 1);
    History.Before = SpotOf(History.BeforePlace, History.Lines);
}

void FollowTextChanged()
{
    TextChanged = History.Saved != static_cast<long>(History.Done);
}

void DropStep(bool oldest)
{
    StepRec& step = oldest ? History.Steps.front() : History.Steps.back();
    History.Bytes -= StepBytes(step);
    if (oldest)
        History.Steps.pop_front();
    else
        History.Steps.pop_back();
}

// The oldest steps go while the history holds too many or too much; only steps done go (the
// one to undo next the last of them).
void TrimToBudget()
{
    while (History.Steps.size() > 1 && History.Done > 1 &&
           (History.Steps.size() > MostUndoSteps || History.Bytes > MostUndoBytes)) {
        DropStep(true);
        ++History.Generation;
        --History.Done;
        History.Saved = History.Saved > 0 ? History.Saved - 1 : -1;
        if (!History.Dropped)
            History.TellDropped = true;
        History.Dropped = true;
    }
}

void Record(StepRec&& step)
{
    while (History.Steps.size() > History.Done)
        DropStep(false);
    if (History.Saved > static_cast<long>(History.Done))
        History.Saved = -1;
    History.Bytes += StepBytes(step);
    History.Steps.push_back(std::move(step));
    ++History.Done;
    TrimToBudget();
}

void OpenStep(KeyWork work)
{
    History.Open = true;
    History.Work = work;
    History.BeforePlace = CurrentPlace();
    OpenNotes();
}

void CloseStep()
{
    if (!History.Open)
        return;
    History.Open = false;
    if (!NotesTaken()) {
        CloseNotes();
        return;
    }
    StepRec step;
    NumberNear(History.Before.Cur);
    MakeStep(&History.Lines, ChangeNote.LinksTouched, &step);
    CloseNotes();
    // Room made for texts the step did not keep (noted lines whose texts came back) goes.
    if (step.OldTexts.capacity() > 2 * step.OldTexts.size() + 4096)
        step.OldTexts.shrink_to_fit();
    if (step.Hunks.empty())
        return;
    step.Before = History.Before;
    step.After = SpotOf(CurrentPlace(), History.Lines);
    Record(std::move(step));
}

// Whether a typed character goes on with the open run of typing.
bool GoesOnTyping(uint8_t ch)
{
    return History.Work == KeyWork::Typed && CurLine == History.RunLine &&
           CurCol == History.RunCol && InsertMode == History.RunInsert &&
           (ch == ' ' || !History.RunBlank);
}

} // namespace

void StartHistory()
{
    CloseNotes();
    History.Steps.clear();
    History.Done = 0;
    History.Saved = TextChanged ? -1 : 0;
    History.Bytes = 0;
    History.Dropped = false;
    History.TellDropped = false;
    History.Restart = false;
    History.Open = false;
    History.Lines.clear();
    History.LinesKnown = false;
    History.Started = true;
    ++History.Generation;
    ChangeNote.Paused = false;
    ChangeNote.ChangedOutside = false;
    ChangeNote.FirstNote = FirstNote;
}

void ForgetHistory()
{
    History.Restart = true;
    CloseNotes();
    ChangeNote.Paused = true;
}

void BeginKey(KeyWork work, uint8_t ch)
{
    if (!History.Started || History.Restart || ChangeNote.ChangedOutside)
        StartHistory();
    History.ChangedBefore = TextChanged;
    if (History.Open) {
        bool goesOn = work == History.Work &&
                      (work == KeyWork::Pasted || (work == KeyWork::Typed && GoesOnTyping(ch)));
        if (goesOn)
            return;
        CloseStep();
    }
    OpenStep(work);
}

void EndKey(KeyWork work, uint8_t ch)
{
    if (History.Restart) {
        StartHistory();
        return;
    }
    if (work == KeyWork::Typed) {
        History.RunLine = CurLine;
        History.RunCol = CurCol;
        History.RunInsert = InsertMode;
        History.RunBlank = ch == ' ';
    } else if (work == KeyWork::Command) {
        CloseStep();
        // A command that cleared TextChanged saved the text: this is the state last saved.
        if (History.ChangedBefore && !TextChanged)
            History.Saved = static_cast<long>(History.Done);
    }
    if (History.TellDropped) {
        History.TellDropped = false;
        ClearPrompt();
        ShowPrompt(DroppedMessage);
    }
}

void UndoCommand()
{
    CloseStep();
    if (History.Done == 0)
        return;
    StepRec& step = History.Steps[History.Done - 1];
    // The first undo of a step keeps its new texts: the history grows by them.
    size_t bytes = StepBytes(step);
    bool applied = ApplyStep(step, true, &History.Lines);
    History.Bytes += StepBytes(step) - bytes;
    if (!applied)
        return;
    --History.Done;
    GoToSpot(step.Before, History.Lines);
    TrimToBudget();
    FollowTextChanged();
    // The command's own step saw nothing of this.
    OpenStep(KeyWork::Command);
}

void RedoCommand()
{
    CloseStep();
    if (History.Done >= History.Steps.size())
        return;
    StepRec& step = History.Steps[History.Done];
    if (!ApplyStep(step, false, &History.Lines))
        return;
    ++History.Done;
    GoToSpot(step.After, History.Lines);
    FollowTextChanged();
    OpenStep(KeyWork::Command);
}

size_t UndoSteps()
{
    return History.Done;
}

size_t RedoSteps()
{
    return History.Steps.size() - History.Done;
}

size_t HistoryBytes()
{
    return History.Bytes;
}

uint32_t HistoryGeneration()
{
    return History.Generation;
}

bool StepPending()
{
    return History.Open && NotesTaken();
}

bool HistoryAgrees(std::string* why)
{
    if (!History.Started || !History.LinesKnown || ChangeNote.ChangedOutside || History.Restart ||
        (History.Open && ChangeNote.LinksTouched))
        return true;
    std::vector<LineRec*> lines;
    ListLines(&lines);
    if (lines == History.Lines)
        return true;
    if (why != nullptr)
        *why = "the undo history's lines are not the text's (" + std::to_string(lines.size()) +
               " lines, the history has " + std::to_string(History.Lines.size()) + ")";
    return false;
}
