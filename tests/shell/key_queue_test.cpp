// The key queue and the translation of PC keys into control-key sequences, fed through the
// headless keyboard and the input event library.
#include "display/prompt_line.h"
#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/clock.h"
#include "pc/headless_device.h"
#include "shell/key_queue.h"
#include "support/editor_fixture.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class KeyQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartEditor();
        RunEditor();
    }

    // Delivers every scripted event and polls until the input library is drained.
    static void PollAll()
    {
        HeadlessDeliverDue();
        while (InputPending())
            (void)PollInput();
    }

    static std::vector<KeyCode> QueuedCodes()
    {
        std::vector<KeyCode> codes;
        while (KeyHead != KeyTail)
            codes.push_back(PopKey());
        return codes;
    }
};

constexpr KeyCode Ctrl(char letter)
{
    return static_cast<KeyCode>(letter - 'A' + 1);
}

} // namespace

TEST_F(KeyQueueTest, WrapsAroundAndKeepsTheOrder)
{
    std::vector<KeyCode> in;
    std::vector<KeyCode> out;
    KeyCode next = 1;
    // 250 in, 100 out, 250 in, 400 out: 500 pushes and pops, with the write index wrapping
    // while 400 codes wait.
    for (int round : {250, -100, 250, -400}) {
        for (int i = 0; i < (round > 0 ? round : -round); ++i) {
            if (round > 0) {
                PushKey(next);
                in.push_back(next);
                next = static_cast<KeyCode>(next % 300 + 1);
            } else {
                out.push_back(PopKey());
            }
        }
    }
    EXPECT_EQ(out, in);
    EXPECT_EQ(KeyHead, 0);
    EXPECT_EQ(KeyTail, 0);
}

TEST_F(KeyQueueTest, FlushKeysDropsEveryWaitingCode)
{
    PushKey(1);
    PushKey(2);
    FlushKeys();
    EXPECT_EQ(KeyHead, KeyTail);
}

TEST_F(KeyQueueTest, AKeyClearsAMessageButNotALineBeingTyped)
{
    struct Case {
        const char* what;
        bool promptActive;
        bool cleared;
    };
    const Case cases[] = {
        {"message on the prompt row", false, true},
        {"line being typed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPrompt();
        ShowPrompt("Searching...");
        PromptActive = c.promptActive;
        PushKey('a');
        EXPECT_EQ(PromptLine.find("Searching") == std::string::npos, c.cleared);
        EXPECT_EQ(PromptCol == 1, c.cleared);
        PromptActive = false;
        FlushKeys();
    }
}

TEST_F(KeyQueueTest, AFullQueueShowsBufferFullAndSwallowsTheNextEvent)
{
    std::vector<KeyCode> in;
    for (int i = 0; i < KeyQueueSize - 1; ++i) {
        KeyCode code = static_cast<KeyCode>(i % 250 + 1);
        PushKey(code);
        in.push_back(code);
    }
    HeadlessKey(AsciiBiosKey('x'));
    HeadlessKey(AsciiBiosKey('y'));
    HeadlessDeliverDue();
    EXPECT_TRUE(PollInput());
    EXPECT_FALSE(InputPending()) << "the event after the lost key is swallowed";
    EXPECT_EQ(ScreenRowText(1), "Buffer full???" + std::string(66, ' '));
    EXPECT_EQ(QueuedCodes(), in);
}

TEST_F(KeyQueueTest, TranslatesPcKeysIntoControlSequences)
{
    struct Case {
        const char* what;
        uint16_t biosKey;
        std::vector<KeyCode> editMode; // codes queued with no menu active
        std::vector<KeyCode> menuMode; // codes queued with MenuActive set
    };
    const std::vector<KeyCode> same = {};
    // clang-format off
    const Case cases[] = {
        {"F2",          BiosKeyF2,       {Ctrl('K'), Ctrl('S')}, same},
        {"Alt-F2",      0x6900,          {Ctrl('K'), Ctrl('N')}, same},
        {"F3",          BiosKeyF3,       {Ctrl('K'), Ctrl('O')}, same},
        {"F7",          BiosKeyF7,       {Ctrl('K'), Ctrl('B')}, same},
        {"F8",          BiosKeyF8,       {Ctrl('K'), Ctrl('K')}, same},
        {"F9",          BiosKeyF9,       {Ctrl('Q'), Ctrl('F')}, same},
        {"Alt-F9",      0x7000,          {Ctrl('Q'), Ctrl('A')}, same},
        {"Alt-A",       AltKey('a'),     {Ctrl('O'), Ctrl('A')}, {286}},
        {"Alt-H",       AltKey('h'),     {Ctrl('K'), Ctrl('H')}, {291}},
        {"Alt-I",       AltKey('i'),     {Ctrl('Q'), Ctrl('I')}, {279}},
        {"Alt-K",       AltKey('k'),     {Ctrl('O'), Ctrl('D')}, {293}},
        {"Alt-L",       AltKey('l'),     {Ctrl('K'), '2'},       {294}},
        {"Alt-N",       AltKey('n'),     {Ctrl('L')},            same},
        {"Alt-S",       AltKey('s'),     {Ctrl('O'), Ctrl('K')}, {287}},
        {"Alt-X",       AltKey('x'),     {Ctrl('K'), Ctrl('X')}, {301}},
        {"Left",        BiosKeyLeft,     {Ctrl('S')},            same},
        {"Right",       BiosKeyRight,    {Ctrl('D')},            same},
        {"Up",          BiosKeyUp,       {Ctrl('E')},            same},
        {"Down",        BiosKeyDown,     {Ctrl('X')},            same},
        {"PgUp",        BiosKeyPgUp,     {Ctrl('R')},            same},
        {"PgDn",        BiosKeyPgDn,     {Ctrl('C')},            same},
        {"Ins",         BiosKeyIns,      {Ctrl('V')},            same},
        {"Del",         BiosKeyDel,      {127},                  same},
        {"Home",        BiosKeyHome,     {Ctrl('Q'), Ctrl('S')}, same},
        {"End",         BiosKeyEnd,      {Ctrl('Q'), Ctrl('D')}, same},
        {"Ctrl-Home",   0x7700,          {Ctrl('Q'), Ctrl('R')}, same},
        {"Ctrl-End",    0x7500,          {Ctrl('Q'), Ctrl('C')}, same},
        {"Ctrl-Left",   0x7300,          {Ctrl('A')},            same},
        {"Ctrl-Right",  0x7400,          {Ctrl('F')},            same},
        {"Ctrl-PgUp",   0x8400,          {Ctrl('W')},            same},
        {"Ctrl-PgDn",   0x7600,          {Ctrl('Z')},            same},
        {"F10 passes",  BiosKeyF10,      {324},                  same},
        {"Esc passes",  BiosKeyEsc,      {27},                   same},
        {"Alt-F passes", AltKey('f'),    {289},                  same},
        {"^K passes",   CtrlKey('k'),    {Ctrl('K')},            same},
        {"a passes",    AsciiBiosKey('a'), {'a'},                same},
        {"Alt-keypad 200 passes", 0x00C8, {200},                 same},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (bool menu : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (menu ? " with a menu" : " without a menu"));
            MenuActive = menu;
            HeadlessKey(c.biosKey);
            PollAll();
            const std::vector<KeyCode>& want =
                menu && !c.menuMode.empty() ? c.menuMode : c.editMode;
            EXPECT_EQ(QueuedCodes(), want);
            MenuActive = false;
        }
    }
}

namespace {

// A click of the given buttons (1 left, 2 right) at a screen cell: press, then release.
void ClickAt(int row, int col, uint16_t button)
{
    HeadlessMouse((col - 1) * 8, (row - 1) * 8, button);
    HeadlessMouse((col - 1) * 8, (row - 1) * 8, 0);
}

} // namespace

TEST_F(KeyQueueTest, MouseClicksBecomeKeySequences)
{
    struct Case {
        const char* what;
        bool menu;
        int row;
        uint16_t button;
        int clicks;
        std::vector<KeyCode> codes;
    };
    const Case cases[] = {
        {"left click in the text", false, 10, 1, 1, {LeftClickCode}},
        {"left double click in the text", false, 10, 1, 2, {LeftClickCode, Ctrl('O'), Ctrl('K')}},
        {"left double click on the status row", false, 1, 1, 2, {LeftClickCode}},
        {"left double click on the menu bar", false, 2, 1, 2, {LeftClickCode}},
        {"right click on the status row", false, 1, 2, 1, {}},
        {"right click in the text with a menu open", true, 10, 2, 1, {}},
        {"left double click in the text with a menu open", true, 10, 1, 2, {LeftClickCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer goes there first: moving it may change the menu mode.
        HeadlessMouse(39 * 8, (c.row - 1) * 8, 0);
        PollAll();
        MenuActive = c.menu;
        for (int i = 0; i < c.clicks; ++i)
            ClickAt(c.row, 40, c.button);
        PollAll();
        EXPECT_EQ(QueuedCodes(), c.codes);
        EXPECT_TRUE(RightClickBegins);
        MenuActive = false;
        // The next case's clicks come much later than these.
        AdvanceVirtualClock(1000000);
    }
}

TEST_F(KeyQueueTest, RightClicksInTheTextMarkBeginThenEnd)
{
    ClickAt(3, 1, 2);
    PollAll();
    EXPECT_EQ(QueuedCodes(), (std::vector<KeyCode>{Ctrl('K'), Ctrl('B')}));
    EXPECT_FALSE(RightClickBegins);
    // Later than a double click's second click.
    AdvanceVirtualClock(1000000);
    ClickAt(3, 1, 2);
    PollAll();
    EXPECT_EQ(QueuedCodes(), (std::vector<KeyCode>{Ctrl('K'), Ctrl('K')}));
    EXPECT_TRUE(RightClickBegins);
}
