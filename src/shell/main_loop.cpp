#include "shell/main_loop.h"

#include "alphabet/dead_keys.h"
#include "alphabet/key_map.h"
#include "display/prompt_line.h"
#include "display/screen_size.h"
#include "display/screen_view.h"
#include "files/emergency_save.h"
#include "files/file_commands.h"
#include "files/file_guard.h"
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "menus/editor_menus.h"
#include "menus/menu_engine.h"
#include "pc/machine/device.h"
#include "pc/machine/heap.h"
#include "pc/machine/paste.h"
#include "pc/machine/program.h"
#include "pc/standard_devices.h"
#include "screen/video_init.h"
#include "screen/video_output.h"
#include "search/search_replace.h"
#include "shell/command_dispatch.h"
#include "shell/command_line.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/key_reader.h"
#include "shell/key_translation.h"
#include "text/block.h"
#include "text/change_note.h"
#include "text/line_edit.h"
#include "text/line_store.h"
#include "text/paste_step.h"
#include "text/undo_history.h"

#include <cstdlib>
#include <string>

namespace {

// Rows the input library confines the mouse to when the BIOS cannot tell.
constexpr uint8_t StandardRows = 25;

// Pasted text goes into the text before the keys that wait in the event queues (they were
// typed after it); keys already in KeyQueue go first. With a menu open or a prompt being read
// the paste waits.
bool PasteCanGo()
{
    return !MenuActive && !PromptActive && !PrefixPending() && KeyHead == KeyTail &&
           PasteAvailable() > 0;
}

// Codes typed into the text, each one as a typed character is.
void TypeCodes(const std::string& codes)
{
    for (char code : codes) {
        uint8_t ch = static_cast<uint8_t>(code);
        BeginKey(KeyWork::Typed, ch);
        TypeChar(ch);
        EndKey(KeyWork::Typed, ch);
    }
}

// The main loop's work while it waits for a key: a run of pasted text before the key, and when
// no key waits the idle redraw (with a menu open nothing is ever due).
bool PasteBetweenKeys()
{
    if (!PasteCanGo())
        return false;
    // A dead key that waits types its accent before the paste, as before any other key.
    TypeCodes(TakeDeadKeys());
    BeginKey(KeyWork::Pasted);
    PasteStep();
    EndKey(KeyWork::Pasted);
    return true;
}

bool RedrawWhileIdle()
{
    if (MenuActive && !PrefixPending())
        return false;
    bool redraw = RedrawNeeded;
    IdleStep();
    return redraw;
}

void SleepingFor(bool asleep)
{
    if (asleep)
        ShowPasteNotice();
    MainLoopIdle = asleep;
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

// The one empty line the text starts with. The reserve is there for the work that follows, so a
// heap too small to hold it besides this line still gets the line; a heap that cannot hold even
// the line cannot run the editor at all.
LineRec* FirstLine()
{
    LineRec* line = NewLine(15);
    if (line == nullptr) {
        MemReserve = 0;
        line = NewLine(15);
        MemReserve = StandardReserve;
    }
    if (line == nullptr) {
        WriteStdout("scrivel: the heap is too small to hold a line\n");
        ProgramExit(1);
    }
    return line;
}

// The file named on the command line, loaded as ^K O loads a typed name.
void LoadFileAtStart(const std::string& name)
{
    LoadNamedFile(name, true);
    ClearPrompt();
    RedrawNeeded = true;
}

} // namespace

int ScrivelMain(int argc, char** argv)
{
    CommandLineRec line = ReadCommandLine(argc, argv);
    switch (line.Action) {
    case CommandLineAction::Help: WriteStdout(UsageText()); return 0;
    case CommandLineAction::Version: WriteStdout(VersionText()); return 0;
    case CommandLineAction::Wrong:
        WriteStderr("scrivel: " + line.Problem +
                    "\nUsage: scrivel [FILE]; scrivel --help tells more.\n");
        return 2;
    case CommandLineAction::Edit: break;
    }
    SetProgramArguments(argc, argv);
    HeapInit(HeapBudgetForRun());
    OfferStandardDevices();
    if (!PickDevice()) {
        WriteStdout("Wrong video mode\n");
        WriteStdout(std::string(NoDeviceMessage()) + "\n");
        if (!DeviceFailure().empty())
            WriteStderr("scrivel: " + DeviceFailure() + "\n");
        return 1;
    }
    StartScrivel();
    if (!line.FileName.empty())
        LoadFileAtStart(line.FileName);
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
    // A run's heap is made anew: no note of a run before it may point into it.
    ForgetNotes();
    InstallKeyTranslation();
    ScreenRowsHook = FollowScreenRows;
    EditWait = EditWaitRec{.Between = PasteBetweenKeys,
                           .Idle = RedrawWhileIdle,
                           .WorkWaits = PasteCanGo,
                           .Sleeping = SleepingFor};
    uint8_t rows = GetScreenRows();
    InitInput(80, rows != 0 ? rows : StandardRows);
    VideoInit();
    InitMenus();
    InitEditor();
    ShowFileNameInTitle();
    MouseHide();
    MouseMoveTo(1, 1);
    MouseShow();
    TextChanged = false;
    // From now on a closed terminal or a SIGTERM writes unsaved text to an emergency file.
    InstallEmergencySave();
}

void InitEditor()
{
    int16_t bodyRows = static_cast<int16_t>(ScreenRows - 1);
    ModeState = ModeRec{.InsertCursor = HalfCursor, .OverwriteCursor = LineCursor};
    SetCursorShape(InsertCursor);
    PromptState = PromptRec{};
    KeyIndexState = KeyIndexRec{};
    BlockState = BlockRec{};
    FileState = FileRec{};
    SearchState = SearchStateRec{};
    FileGuardState = FileGuardRec{};
    PasteNotices = PasteNoticeRec{};
    for (int row = 0; row < ScreenRows && row < MaxScreenRows; ++row) {
        for (uint16_t& cell : ShadowScreen[row])
            cell = 0x0E00;
    }
    // The heap was laid anew for this run: no line of before is counted any more.
    ForgetEveryLine();
    LineRec* first = FirstLine();
    ViewRec view{.TopLine = first, .CurLine = first, .BodyRows = bodyRows};
    view.WinBottom = static_cast<int16_t>(view.WinTop + view.BodyRows - 1);
    ViewState = view;

    EditorReady = true;
    ResetDeadKeys();

    ClearPrompt();
    Redraw();
    // After the first drawing, so that a missing or bad key map sounds over a drawn screen.
    LoadKeyMap();
    StartHistory();
}

void EditKeyStep()
{
    KeyCode c = PopKey();
    // A typed key goes through the key map, whose dead keys may hold it or give codes before
    // it; the second key of a prefix is the command's own.
    bool command = PrefixPending();
    std::string codes = command ? TakeDeadKeys() : KeyThroughMap(c, &command);
    TypeCodes(codes);
    if (command) {
        BeginKey(KeyWork::Command);
        DispatchCommand(c);
        EndKey(KeyWork::Command);
    }
    // The status line follows every key, even before the window is redrawn.
    if (!PollInput())
        DrawStatus();
}

void IdleStep()
{
    AdjustLeftCol();
    if (!RedrawNeeded)
        return;
    RedrawNeeded = false;
    SetCursorPos(static_cast<uint8_t>(WinTop + CurRow), static_cast<uint8_t>(CurCol - LeftCol + 1));
    CountLineNo();
    MarkBlockLines();
    Redraw();
}

bool MainLoopIdle = false;

void MainLoopPass()
{
    // A paste goes in over many passes that poll no input: the screen's height is followed here
    // too.
    FollowScreenRows();
    if (!WaitKey(KeyWait::Edit))
        return;
    // The second key of a prefix goes to the dispatch, also when the pointer has opened the
    // menu bar meanwhile.
    if (MenuActive && !PrefixPending()) {
        BeginKey(KeyWork::Command);
        MenuKey();
        EndKey(KeyWork::Command);
    } else {
        EditKeyStep();
    }
}

void ShutdownScrivel()
{
    CloseMenu(MenuBar);
    MouseHide();
    SetCursorShape(StartCursor);
    FillRect(1, 1, ScreenRows, CellsPerRow, 0x07, ' ');
}
