// The start-up, the main loop's passes and the shutdown of scrivel on the headless device, and
// the whole program run as a child process.
#include "alphabet/key_map.h"
#include "files/file_guard.h"
#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/paste.h"
#include "pc/standard_devices.h"
#include "screen/video_init.h"
#include "search/search_replace.h"
#include "shell/command_dispatch.h"
#include "shell/editor_state.h"
#include "shell/key_queue.h"
#include "shell/main_loop.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"
#include "text/line_store.h"
#include "text/paste_step.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

int StarvedCalls = 0;

// Counts the halts that found nothing scripted, instead of ending the process.
void CountStarved()
{
    ++StarvedCalls;
}

// In a child process: the program ends as soon as it waits for input with nothing scripted.
void QuitWhenStarved()
{
    QuitFlag = true;
}

class MainLoopTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        StarvedCalls = 0;
    }
};

} // namespace

TEST_F(MainLoopTest, StartsWithOneEmptyLineAndTheStartValues)
{
    RunEditor();
    EXPECT_EQ(TextLineCount(), 1);
    EXPECT_EQ(TextLine(1), "");
    EXPECT_TRUE(CheckLineList());
    EXPECT_EQ(TopLine, CurLine);
    EXPECT_EQ(CurLine->Capacity, 15);
    EXPECT_EQ(CurLineNo, 1) << "the first idle pass counts the line";
    EXPECT_FALSE(RedrawNeeded);
    EXPECT_TRUE(EditorReady);
    EXPECT_FALSE(TextChanged);
    EXPECT_FALSE(QuitFlag);
    EXPECT_EQ(FileName, "*NEW FILE*");
    EXPECT_EQ(BodyRows, ScreenRows - 1);
    EXPECT_EQ(WinTop, 2);
    EXPECT_EQ(WinBottom, ScreenRows);
    EXPECT_EQ(CurRow, 1);
    EXPECT_EQ(CurCol, 1);
    EXPECT_EQ(LeftCol, 1);
    EXPECT_TRUE(InsertMode);
    EXPECT_EQ(InsertCursor, HalfCursor);
    EXPECT_EQ(OverwriteCursor, LineCursor);
    EXPECT_EQ(LeftMargin, 1);
    EXPECT_EQ(RightMargin, 80);
    EXPECT_EQ(BellCol, 75);
    EXPECT_EQ(MemReserve, 4096);
    EXPECT_EQ(BlockBegin, nullptr);
    EXPECT_EQ(BlockEnd, nullptr);
    EXPECT_TRUE(BlockHidden);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(MarkedLines[i], nullptr);
    EXPECT_EQ(ScratchFirst, nullptr);
    EXPECT_EQ(KeyHead, KeyTail);
    EXPECT_TRUE(RightClickBegins);
    EXPECT_FALSE(MenuActive);
}

TEST_F(MainLoopTest, AStartAfterARunLeavesNothingOfItsState)
{
    // A run that changed something in every record: text, modes, block, marks, prompt answers.
    TypeKeys("one\rtwo");
    Command('K', 'B');
    Command('K', 'K');
    Command('O', 'D');
    Command('Q', 'I');
    Command('K', 'M', "3");
    TypeKeys("\x11"
             "Fone\r\r"); // ^Q F: find "one", no options
    PressKey(BiosKeyIns);
    RunEditor();
    ASSERT_TRUE(TextChanged);
    // What the other modules keep between commands: the search, the menu mode, the block's
    // columns, what its marking knows and where a move took it out, the file's spelling.
    OptBackward = OptGlobal = LastWasReplace = SearchFound = true;
    SearchLen = 3;
    MenuActive = true;
    CurItem = HighlightedItem = FileMenu->First;
    OpenMenu = ParentMenu = FileMenu;
    ClickZone = ScreenZone::Keyboard;
    BlockBeginCol = 2;
    BlockEndCol = 3;
    BlockState.Marking.Whole = true;
    BlockState.RemovedAt = CurLine;
    FileSpelling = SpelledName = "notes.txt";
    TextFileId.Exists = CutFileId.Exists = true;
    PasteNotices.Posted = "Copied";
    PasteNotices.Tally.Dropping = true;
    StartEditor();
    EXPECT_EQ(FileGuardState, FileGuardRec{});
    EXPECT_EQ(PasteNotices, PasteNoticeRec{});
    EXPECT_EQ(SearchState, SearchStateRec{});
    EXPECT_EQ(MenuState, (MenuStateRec{.MenuBar = MenuBar,
                                       .FileMenu = FileMenu,
                                       .BlockMenu = BlockMenu,
                                       .FindMenu = FindMenu,
                                       .GotoMenu = GotoMenu,
                                       .DeleteMenu = DeleteMenu,
                                       .ToggleMenu = ToggleMenu,
                                       .OtherMenu = OtherMenu,
                                       .QuitMenu = QuitMenu,
                                       .OpenMenu = MenuBar}));
    LineRec* first = TopLine;
    ViewRec view{.TopLine = first, .CurLine = first, .BodyRows = 24};
    EXPECT_EQ(ViewState, view);
    EXPECT_EQ(
        ModeState,
        (ModeRec{.InsertCursor = HalfCursor, .OverwriteCursor = LineCursor, .EditorReady = true}));
    EXPECT_EQ(BlockState, BlockRec{});
    EXPECT_EQ(FileState, FileRec{});
    EXPECT_EQ(PromptState, (PromptRec{.PromptLine = std::string(80, ' ')}));
    EXPECT_EQ(KeyIndexState, KeyIndexRec{});
}

TEST_F(MainLoopTest, WinBottomFollowsTheRowCount)
{
    for (uint8_t rows : {25, 43, 50}) {
        SCOPED_TRACE(rows);
        StartEditor(3, rows);
        ASSERT_EQ(ScreenRows, rows);
        EXPECT_EQ(BodyRows, rows - 1);
        EXPECT_EQ(WinBottom, rows);
    }
}

TEST_F(MainLoopTest, AnIdleEditorHaltsInsteadOfPolling)
{
    RunEditor();
    HeadlessStarved = CountStarved;
    MainLoopPass();
    EXPECT_EQ(StarvedCalls, 1) << "a pass with nothing to do sleeps until input arrives";
}

TEST_F(MainLoopTest, APendingRedrawIsDoneWithoutHalting)
{
    RunEditor();
    HeadlessStarved = CountStarved;
    RedrawNeeded = true;
    MainLoopPass();
    EXPECT_FALSE(RedrawNeeded);
    EXPECT_EQ(StarvedCalls, 0);
}

TEST_F(MainLoopTest, WithAMenuOpenAndNoInputNothingIsRedrawn)
{
    RunEditor();
    HeadlessStarved = CountStarved;
    MenuActive = true;
    RedrawNeeded = true;
    CurLineNo = 0;
    MainLoopPass();
    EXPECT_TRUE(RedrawNeeded);
    EXPECT_EQ(CurLineNo, 0);
    EXPECT_EQ(StarvedCalls, 1);
    MenuActive = false;
}

TEST_F(MainLoopTest, KeysTypedAheadAreAllAppliedInOrder)
{
    RunEditor();
    HeadlessType("hello world");
    RunEditor();
    EXPECT_EQ(TextLine(1), "hello world");
    EXPECT_EQ(CurCol, 12);
    EXPECT_FALSE(RedrawNeeded);

    // Far more keys than the event queue holds: the device waits for room, none is lost.
    std::string line(250, ' ');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<char>('a' + i % 26);
    HeadlessType(("\r" + line).c_str());
    RunEditor();
    std::string typed = TextLine(2);
    typed.erase(typed.find_last_not_of(' ') + 1); // Enter pads the line it splits to the cursor
    EXPECT_EQ(typed, line);
}

TEST_F(MainLoopTest, ShutdownClearsTheScreenAndRestoresTheStartCursor)
{
    RunEditor();
    ShutdownScrivel();
    for (int row = 1; row <= ScreenRows; ++row)
        EXPECT_EQ(ScreenRowText(row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(ReadBiosCursor(), StartCursor);
}

using ScrivelMainDeathTest = MainLoopTest;

TEST_F(ScrivelMainDeathTest, RunsOnTheHeadlessDeviceAndEndsWithExitCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char name[] = "scrivel";
    char* argv[] = {name, nullptr};
    EXPECT_EXIT(
        {
            setenv("SCRIVEL_DEVICE", "headless", 1);
            ResetMachine();
            HeadlessType("abc");
            HeadlessStarved = QuitWhenStarved;
            int code = ScrivelMain(1, argv);
            bool typed = TextLine(1) == "abc";
            std::exit(code == 0 && typed ? 0 : 10 + code);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ScrivelProgram, WithoutAUsableDeviceSaysWhatIsNeeded)
{
    std::string command = std::string("SCRIVEL_DEVICE=no-such-device '") + ScrivelBinary + "'";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        text.append(buf, n);
    int status = pclose(out);
    EXPECT_EQ(text, std::string("Wrong video mode\n") + NoDeviceMessage() + "\n");
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(MainLoopTest, DelIsACommandAndHighCodesAreTyped)
{
    RunEditor();
    TypeKeys("abc");
    PressKey(BiosKeyHome);
    PressKey(0x537F); // the Del character itself, 127
    EXPECT_EQ(Trimmed(TextLine(1)), "bc");
    PressKey(0x00C8); // Alt + 2 0 0 on the keypad
    std::string want = std::string(1, static_cast<char>(TranslateChar(200))) + "bc";
    EXPECT_EQ(Trimmed(TextLine(1)), want);
}

TEST_F(MainLoopTest, F7WithAPullDownOpenClosesItAndMarksTheBlockBegin)
{
    RunEditor();
    TypeKeys("abc");
    OpenPullDown(BlockMenu);
    ASSERT_TRUE(MenuActive);
    PressKey(BiosKeyF7);
    EXPECT_FALSE(MenuActive);
    EXPECT_EQ(BlockBegin, CurLine);
}

// A prefix is one command with its second key: what comes between them (a paste, the pointer
// opening the menu bar) neither takes the second key nor runs before the command is whole.
TEST_F(MainLoopTest, APrefixWaitsForItsSecondKeyWhateverComesMeanwhile)
{
    RunEditor();
    TypeKeys("abc");
    PressKey(CtrlKey('k'));
    PasteAppendCodes("xyz", true);
    RunEditor();
    EXPECT_EQ(Trimmed(TextLine(1)), "abc") << "the paste waits for the second key";
    HeadlessMouse(8 * 2, 8 * 1, 0); // the pointer over the menu bar's File
    RunEditor();
    PressKey(AsciiBiosKey('b'));
    EXPECT_EQ(BlockBegin, CurLine) << "^K B marks the block's begin";
    HeadlessMouse(8 * 2, 8 * 9, 0); // the pointer back over the text: the bar lets go
    RunEditor();
    EXPECT_EQ(Trimmed(TextLine(1)), "abcxyz") << "then the paste goes in";
    EXPECT_FALSE(PrefixPending());
}
