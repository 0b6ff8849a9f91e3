// The key queue and the translation of PC keys into control-key sequences, fed through the
// headless keyboard and the input event library.
#include "display/prompt_line.h"
#include "input/event_queue.h"
#include "menus/menu_engine.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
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

    // Delivers every scripted event and polls until the input library is drained: the events
    // wait in the queue untranslated.
    static void PollAll()
    {
        HeadlessDeliverDue();
        while (InputPending())
            (void)PollInput();
    }

    // Takes every key: the waiting events are translated as their keys are taken.
    static std::vector<KeyCode> QueuedCodes()
    {
        std::vector<KeyCode> codes;
        while (KeyReady())
            codes.push_back(PopKey());
        return codes;
    }
};

} // namespace

TEST_F(KeyQueueTest, WithoutItsHooksTheQueueTakesKeysAsTheyCome)
{
    // The queue on its own: no translation, no prompt line. Start-up installs both hooks.
    ASSERT_NE(TranslateEventHook, nullptr);
    ASSERT_NE(KeyPushHook, nullptr);
    KeyCode (*translate)() = TranslateEventHook;
    void (*pushed)() = KeyPushHook;
    TranslateEventHook = nullptr;
    KeyPushHook = nullptr;
    HeadlessKey(BiosKeyF2);
    HeadlessKey(AsciiBiosKey('a'));
    HeadlessMouse(0, 9 * 8, 1);
    HeadlessMouse(0, 9 * 8, 0);
    PollAll();
    EXPECT_EQ(QueuedCodes(), (std::vector<KeyCode>{F2Code, 'a'}));
    TranslateEventHook = translate;
    KeyPushHook = pushed;
}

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

// Events wait untranslated: codes already queued do not make a typed key overflow, since it is
// translated only once they are taken.
TEST_F(KeyQueueTest, KeysTypedBehindAFullQueueWaitForItsCodesToBeTaken)
{
    std::vector<KeyCode> in;
    for (int i = 0; i < KeyQueueSize - 1; ++i) {
        KeyCode code = static_cast<KeyCode>(i % 250 + 1);
        PushKey(code);
        in.push_back(code);
    }
    HeadlessKey(AsciiBiosKey('x'));
    HeadlessKey(AsciiBiosKey('y'));
    PollAll();
    in.push_back('x');
    in.push_back('y');
    EXPECT_EQ(QueuedCodes(), in);
}

// Once as many events wait as the queue has room for, the next one is lost: "Buffer full???"
// shows, and the event after it is swallowed.
TEST_F(KeyQueueTest, AFullQueueShowsBufferFullAndSwallowsTheNextEvent)
{
    int typed = 0;
    while (typed < WaitingEventsSize - 1) {
        for (int i = 0; i < 50 && typed < WaitingEventsSize - 1; ++i, ++typed)
            HeadlessKey(AsciiBiosKey(static_cast<uint8_t>('a' + typed % 26)));
        PollAll();
    }
    ASSERT_EQ(ScreenRowText(1).find("Buffer full???"), std::string::npos);
    HeadlessKey(AsciiBiosKey('x'));
    HeadlessKey(AsciiBiosKey('y'));
    HeadlessDeliverDue();
    EXPECT_TRUE(PollInput());
    EXPECT_FALSE(InputPending()) << "the event after the lost key is swallowed";
    EXPECT_EQ(ScreenRowText(1), "Buffer full???" + std::string(66, ' '));
    std::vector<KeyCode> codes = QueuedCodes();
    ASSERT_EQ(codes.size(), static_cast<size_t>(WaitingEventsSize - 1));
    EXPECT_EQ(codes.back(), 'a' + (WaitingEventsSize - 2) % 26);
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
        {"F2",          BiosKeyF2,       {CtrlCode('K'), CtrlCode('S')}, same},
        {"Alt-F2",      BiosKeyAltF2,          {CtrlCode('K'), CtrlCode('N')}, same},
        {"F3",          BiosKeyF3,       {CtrlCode('K'), CtrlCode('O')}, same},
        {"F7",          BiosKeyF7,       {CtrlCode('K'), CtrlCode('B')}, same},
        {"F8",          BiosKeyF8,       {CtrlCode('K'), CtrlCode('K')}, same},
        {"F9",          BiosKeyF9,       {CtrlCode('Q'), CtrlCode('F')}, same},
        {"Alt-F9",      BiosKeyAltF9,          {CtrlCode('Q'), CtrlCode('A')}, same},
        {"Alt-A",       AltKey('a'),     {CtrlCode('O'), CtrlCode('A')}, {AltACode}},
        {"Alt-H",       AltKey('h'),     {CtrlCode('K'), CtrlCode('H')}, {AltHCode}},
        {"Alt-I",       AltKey('i'),     {CtrlCode('Q'), CtrlCode('I')}, {AltICode}},
        {"Alt-K",       AltKey('k'),     {CtrlCode('O'), CtrlCode('D')}, {AltKCode}},
        {"Alt-L",       AltKey('l'),     {CtrlCode('K'), '2'},       {AltLCode}},
        {"Alt-N",       AltKey('n'),     {CtrlCode('L')},            same},
        {"Alt-S",       AltKey('s'),     {CtrlCode('O'), CtrlCode('K')}, {AltSCode}},
        {"Alt-X",       AltKey('x'),     {CtrlCode('K'), CtrlCode('X')}, {AltXCode}},
        {"Left",        BiosKeyLeft,     {CtrlCode('S')},            same},
        {"Right",       BiosKeyRight,    {CtrlCode('D')},            same},
        {"Up",          BiosKeyUp,       {CtrlCode('E')},            same},
        {"Down",        BiosKeyDown,     {CtrlCode('X')},            same},
        {"PgUp",        BiosKeyPgUp,     {CtrlCode('R')},            same},
        {"PgDn",        BiosKeyPgDn,     {CtrlCode('C')},            same},
        {"Ins",         BiosKeyIns,      {CtrlCode('V')},            same},
        {"Del",         BiosKeyDel,      {DelCode},                  same},
        {"Home",        BiosKeyHome,     {CtrlCode('Q'), CtrlCode('S')}, same},
        {"End",         BiosKeyEnd,      {CtrlCode('Q'), CtrlCode('D')}, same},
        {"Ctrl-Home",   BiosKeyCtrlHome,          {CtrlCode('Q'), CtrlCode('R')}, same},
        {"Ctrl-End",    BiosKeyCtrlEnd,          {CtrlCode('Q'), CtrlCode('C')}, same},
        {"Ctrl-Left",   BiosKeyCtrlLeft,          {CtrlCode('A')},            same},
        {"Ctrl-Right",  BiosKeyCtrlRight,          {CtrlCode('F')},            same},
        {"Ctrl-PgUp",   BiosKeyCtrlPgUp,          {CtrlCode('W')},            same},
        {"Ctrl-PgDn",   BiosKeyCtrlPgDn,          {CtrlCode('Z')},            same},
        {"F10 passes",  BiosKeyF10,      {F10Code},                  same},
        {"Esc passes",  BiosKeyEsc,      {EscCode},                   same},
        {"Alt-F passes", AltKey('f'),    {AltFCode},                  same},
        {"^K passes",   CtrlKey('k'),    {CtrlCode('K')},            same},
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
        {"left double click in the text",
         false,
         10,
         1,
         2,
         {LeftClickCode, CtrlCode('O'), CtrlCode('K')}},
        {"left double click on the status row", false, 1, 1, 2, {LeftClickCode}},
        {"left double click on the menu bar", false, 2, 1, 2, {LeftClickCode}},
        {"right click on the status row", false, 1, 2, 1, {}},
        {"right click in the text with a menu open", true, 10, 2, 1, {}},
        {"left double click in the text with a menu open", true, 10, 1, 2, {LeftClickCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer goes there first: moving it may change the menu mode, once it is taken.
        HeadlessMouse(39 * 8, (c.row - 1) * 8, 0);
        PollAll();
        EXPECT_EQ(QueuedCodes(), std::vector<KeyCode>{});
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
    EXPECT_EQ(QueuedCodes(), (std::vector<KeyCode>{CtrlCode('K'), CtrlCode('B')}));
    EXPECT_FALSE(RightClickBegins);
    // Later than a double click's second click.
    AdvanceVirtualClock(1000000);
    ClickAt(3, 1, 2);
    PollAll();
    EXPECT_EQ(QueuedCodes(), (std::vector<KeyCode>{CtrlCode('K'), CtrlCode('K')}));
    EXPECT_TRUE(RightClickBegins);
}

// Polling, as a redraw does between its rows, only moves events in: the pointer over the menu
// bar opens nothing in the middle of a frame, and counts as no key. Taking keys applies it.
TEST_F(KeyQueueTest, PollingMovesEventsInWithoutTheirEffects)
{
    ASSERT_FALSE(MenuActive);
    HeadlessMouse(2 * 8, 1 * 8, 0); // over the bar's File
    PollAll();
    EXPECT_FALSE(MenuActive);
    EXPECT_TRUE(EventsWaiting());
    EXPECT_FALSE(PollInput()) << "a mouse move alone is no key";
    EXPECT_EQ(QueuedCodes(), std::vector<KeyCode>{});
    EXPECT_TRUE(MenuActive) << "taken, the move highlights the title under the pointer";
    EXPECT_FALSE(EventsWaiting());
}
