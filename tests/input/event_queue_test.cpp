// The event queues, the keyboard hook and click recognition, fed through the virtual PC's
// keyboard interrupt and mouse driver by the headless script.
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
#include "pc/machine/device.h"
#include "pc/machine/heap.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The driver centres the mouse at reset: pixel (320, 96), the 0-based cell (40, 12).
constexpr int StartX = 320;
constexpr int StartY = 96;

void StartInput()
{
    ResetMachine();
    InitInput(80, 25);
}

class InputEvents : public ::testing::Test {
protected:
    void SetUp() override { StartInput(); }
    void TearDown() override { InputExit(); }
};

std::vector<EventRec> DrainKeyEvents()
{
    std::vector<EventRec> events;
    for (EventRec e = TakeEvent(KeyEvents); e.Kind != EvNone; e = TakeEvent(KeyEvents))
        events.push_back(e);
    return events;
}

// ---- Click recognition ----------------------------------------------------------------------

enum Action { LeftPress, LeftRelease, RightPress, RightRelease, MoveCell, Key };

struct Step {
    int32_t Tick; // after the case's start
    Action Do;
};

struct ClickCase {
    const char* Label;
    std::vector<Step> Steps;
    std::vector<int16_t> Kinds;
};

TEST(ClickRecognition, ClassifiesPressesAndReleasesByTheirTiming)
{
    const ClickCase cases[] = {
        {"press and release 5 ticks apart",
         {{0, LeftPress}, {5, LeftRelease}},
         {EvLeftDown, EvLeftClick}},
        {"8 ticks apart is still quick",
         {{0, LeftPress}, {8, LeftRelease}},
         {EvLeftDown, EvLeftClick}},
        {"9 ticks apart", {{0, LeftPress}, {9, LeftRelease}}, {EvLeftDown, EvLeftUp}},
        {"double click",
         {{0, LeftPress}, {2, LeftRelease}, {4, LeftPress}, {6, LeftRelease}},
         {EvLeftDown, EvLeftClick, EvLeftPress2, EvLeftDouble}},
        {"a third press after a double click",
         {{0, LeftPress}, {2, LeftRelease}, {4, LeftPress}, {6, LeftRelease}, {8, LeftPress}},
         {EvLeftDown, EvLeftClick, EvLeftPress2, EvLeftDouble, EvLeftDown}},
        {"a slow second press",
         {{0, LeftPress}, {2, LeftRelease}, {11, LeftPress}, {13, LeftRelease}},
         {EvLeftDown, EvLeftClick, EvLeftDown, EvLeftClick}},
        {"a move into another cell breaks the click",
         {{0, LeftPress}, {1, MoveCell}, {2, LeftRelease}},
         {EvLeftDown, EvMove, EvLeftUp}},
        {"a key breaks the click",
         {{0, LeftPress}, {1, Key}, {2, LeftRelease}},
         {EvLeftDown, EvKey, EvLeftUp}},
        {"right double click",
         {{0, RightPress}, {3, RightRelease}, {5, RightPress}, {7, RightRelease}},
         {EvRightDown, EvRightClick, EvRightPress2, EvRightDouble}},
        {"a right release does not finish a left press",
         {{0, LeftPress}, {1, RightPress}, {2, RightRelease}, {3, LeftRelease}},
         {EvLeftDown, EvRightDown, EvRightClick, EvLeftUp}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.Label);
        StartInput();
        int32_t start = BiosTicks() + 10;
        int x = StartX;
        uint16_t buttons = 0;
        for (const Step& s : c.Steps) {
            int32_t tick = start + s.Tick;
            switch (s.Do) {
            case LeftPress: buttons |= MouseLeftButton; break;
            case LeftRelease: buttons &= ~MouseLeftButton; break;
            case RightPress: buttons |= MouseRightButton; break;
            case RightRelease: buttons &= ~MouseRightButton; break;
            case MoveCell: x += 8; break;
            case Key: HeadlessKeyAt(tick, AsciiBiosKey('k')); continue;
            }
            HeadlessMouseAt(tick, x, StartY, buttons);
        }
        std::vector<int16_t> kinds;
        for (size_t i = 0; i < c.Kinds.size(); ++i) {
            NextInput();
            kinds.push_back(CurEvent.Kind);
            EXPECT_EQ(CurEvent.Time, start + c.Steps[i].Tick);
        }
        EXPECT_EQ(kinds, c.Kinds);
        EXPECT_FALSE(InputPending());
        InputExit();
    }
}

// ---- Merging the two queues ------------------------------------------------------------------

TEST_F(InputEvents, AKeyAndAMouseEventWithTheSameTimeComeOutKeyboardFirst)
{
    HeadlessMouse(StartX + 8, StartY, 0);
    HeadlessKey(AsciiBiosKey('a'));
    HeadlessDeliverDue();
    ASSERT_TRUE(InputPending());
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvKey);
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvMove);
    EXPECT_EQ(CurEvent.Time, PrevTime);
}

TEST_F(InputEvents, TheEarlierEventComesOutFirstWhicheverQueueHoldsIt)
{
    int32_t start = BiosTicks() + 5;
    HeadlessMouseAt(start, StartX + 8, StartY, 0);
    HeadlessKeyAt(start + 1, AsciiBiosKey('a'));
    BiosWait(1000000); // delivers both, each at its own time
    ASSERT_EQ(HeadlessPending(), 0);
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvMove);
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvKey);
}

TEST_F(InputEvents, AFullKeyQueueLosesTheNextKeyWhileMouseEventsStillQueue)
{
    // Straight into the interrupts, as a device that did not wait for room would deliver them.
    for (int i = 1; i <= 100; ++i)
        KeyboardInterrupt(0x10, static_cast<uint16_t>(0x1000 | i), 0);
    EXPECT_FALSE(InputRoomNow());
    MouseInterrupt(StartX + 8, StartY, 0);

    for (int i = 1; i <= 99; ++i) {
        NextInput();
        ASSERT_EQ(CurEvent.Kind, EvKey);
        ASSERT_EQ(CurEvent.Key, i);
    }
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvMove);
    EXPECT_FALSE(InputPending());

    // With room again the next key is kept.
    HeadlessKey(AsciiBiosKey('z'));
    HeadlessDeliverDue();
    NextInput();
    EXPECT_EQ(CurEvent.Key, 'z');
}

TEST_F(InputEvents, QueueIndicesWrapAroundWithoutLosingOrder)
{
    int code = 0;
    int next = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 70; ++i) {
            EventRec e = {};
            e.Kind = EvKey;
            e.Key = static_cast<KeyCode>(++code);
            e.Time = code;
            PostEvent(KeyEvents, e);
        }
        for (int i = 0; i < 70; ++i) {
            EventRec e = TakeEvent(KeyEvents);
            ASSERT_EQ(e.Kind, EvKey);
            ASSERT_EQ(e.Key, ++next);
        }
        EventRec none = TakeEvent(KeyEvents);
        EXPECT_EQ(none.Kind, EvNone);
        EXPECT_EQ(none.Time, NoEventTime);
    }
}

TEST_F(InputEvents, PeekLeavesTheEventAndTakeRemovesIt)
{
    HeadlessKey(AsciiBiosKey('p'));
    HeadlessDeliverDue();
    EXPECT_EQ(PeekEvent(KeyEvents).Key, 'p');
    EXPECT_EQ(PeekNextEvent().Key, 'p');
    EXPECT_EQ(TakeEvent(KeyEvents).Key, 'p');
    EXPECT_EQ(PeekNextEvent().Kind, EvNone);
}

TEST_F(InputEvents, AReaderThreadThatWaitsForRoomLosesNoKey)
{
    constexpr int Keys = 5000;
    std::thread reader([] {
        for (int i = 0; i < Keys; ++i) {
            WaitForInputRoom();
            KeyboardInterrupt(0x10, static_cast<uint16_t>(0x1000 | (i % 255 + 1)), 0);
        }
    });
    int taken = 0;
    bool inOrder = true;
    while (taken < Keys) {
        uint32_t stamp = InputInterruptStamp();
        if (!InputPending()) {
            WaitForInterruptAfter(stamp, -1);
            continue;
        }
        NextInput();
        inOrder = inOrder && CurEvent.Kind == EvKey && CurEvent.Key == taken % 255 + 1;
        ++taken;
    }
    reader.join();
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(InputPending());
}

// ---- Waiting ---------------------------------------------------------------------------------

int StarvedCalls = 0;
void StarvedThenType()
{
    ++StarvedCalls;
    HeadlessKey(AsciiBiosKey('w'));
}

TEST_F(InputEvents, InputPendingIsFalseAndNextInputWaitsWhileBothQueuesAreEmpty)
{
    int32_t due = BiosTicks() + 20;
    HeadlessKeyAt(due, AsciiBiosKey('q'));
    EXPECT_FALSE(InputPending());
    EXPECT_EQ(HeadlessPending(), 1);
    NextInput();
    EXPECT_EQ(CurEvent.Kind, EvKey);
    EXPECT_EQ(CurEvent.Key, 'q');
    EXPECT_EQ(CurEvent.Time, due);
    EXPECT_EQ(BiosTicks(), due);

    // With nothing scripted at all, NextInput halts the machine rather than return empty.
    StarvedCalls = 0;
    HeadlessStarved = StarvedThenType;
    NextInput();
    EXPECT_EQ(StarvedCalls, 1);
    EXPECT_EQ(CurEvent.Key, 'w');
}

bool WorkWaits = false;

TEST_F(InputEvents, WaitForInputHaltsOnlyWhenNothingWaits)
{
    HeadlessStarved = StarvedThenType;
    // An event already queued, or work the caller names, and the wait returns without a halt.
    StarvedCalls = 0;
    HeadlessKey(AsciiBiosKey('a'));
    HeadlessDeliverDue();
    WaitForInput(nullptr);
    EXPECT_EQ(StarvedCalls, 0);
    NextInput();
    WorkWaits = true;
    WaitForInput([] { return WorkWaits; });
    EXPECT_EQ(StarvedCalls, 0);
    // Nothing anywhere: the machine halts until input comes.
    WorkWaits = false;
    WaitForInput([] { return WorkWaits; });
    EXPECT_EQ(StarvedCalls, 1);
    NextInput();
    EXPECT_EQ(CurEvent.Key, 'w');
    // An input interrupt between the look and the halt ends the halt at once.
    StarvedCalls = 0;
    WaitForInput([] {
        HeadlessKey(AsciiBiosKey('b'));
        HeadlessDeliverDue();
        return false;
    });
    EXPECT_EQ(StarvedCalls, 0);
    NextInput();
    EXPECT_EQ(CurEvent.Key, 'b');
}

// ---- The keyboard hook -----------------------------------------------------------------------

struct Interrupt {
    uint8_t Scan;
    uint16_t BiosKey;
    uint8_t Shift; // flags after the key
};

struct Expect {
    int16_t Kind;
    int Data; // EvKey: the code; EvShift: the changed bits; EvRawKey: the scan code
};

TEST(KeyboardHook, PostsWhatEachKeyboardInterruptMeans)
{
    struct Case {
        const char* Label;
        uint8_t StartShift;
        std::vector<Interrupt> Keys;
        std::vector<Expect> Events;
    };
    const Case cases[] = {
        {"a key gives one EvKey", 0, {{0x1E, 0x1E61, 0}}, {{EvKey, 'a'}}},
        {"a key with character 0 gives 256 + scan", 0, {{0x48, 0x4800, 0}}, {{EvKey, 256 + 0x48}}},
        {"a release gives nothing", 0, {{0x9E, 0, 0}}, {}},
        {"Shift alone gives one EvShift", 0, {{0x2A, 0, ShiftLeft}}, {{EvShift, ShiftLeft}}},
        {"releasing Shift gives nothing", ShiftLeft, {{0xAA, 0, 0}}, {}},
        {"Caps Lock on", 0, {{0x3A, 0, ShiftCapsLock}}, {{EvShift, ShiftCapsLock}}},
        {"Caps Lock off gives nothing", ShiftCapsLock, {{0x3A, 0, 0}}, {}},
        {"only the Insert bit gives nothing", 0, {{0x52, 0, ShiftInsert}}, {}},
        {"Insert with Shift",
         0,
         {{0x52, 0, ShiftInsert | ShiftRight}},
         {{EvShift, ShiftInsert | ShiftRight}}},
        {"a press that buffers nothing and changes no flag",
         ShiftNumLock,
         {{0x54, 0, ShiftNumLock}},
         {{EvRawKey, 0x54}}},
        {"a taken key leaves the last shift flags as they were",
         0,
         {{0x1E, 0x1E41, ShiftLeft}, {0x54, 0, ShiftLeft}},
         {{EvKey, 'A'}, {EvShift, ShiftLeft}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ResetMachine();
        BiosShiftFlags = c.StartShift;
        InitInput(80, 25);
        EXPECT_EQ(LastShift, c.StartShift);
        for (const Interrupt& k : c.Keys)
            KeyboardInterrupt(k.Scan, k.BiosKey, k.Shift);
        std::vector<EventRec> events = DrainKeyEvents();
        ASSERT_EQ(events.size(), c.Events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].Kind, c.Events[i].Kind);
            int data = events[i].Kind == EvKey      ? events[i].Key
                       : events[i].Kind == EvRawKey ? events[i].ScanCode
                                                    : events[i].ShiftFlags;
            EXPECT_EQ(data, c.Events[i].Data);
            EXPECT_EQ(events[i].Time, BiosTicks());
        }
        uint16_t left = 0;
        EXPECT_FALSE(BiosKeyAvailable(&left)) << "the hook empties the BIOS buffer";
        InputExit();
    }
}

std::vector<uint8_t> ChainedScans;
void ChainedVector(uint8_t scan)
{
    ChainedScans.push_back(scan);
}

TEST(InputLifecycle, HooksTheKeyboardChainsTheOldVectorAndUndoesItAllOnExit)
{
    ResetMachine();
    InputExit(); // nothing initialised yet: nothing to do
    EXPECT_EQ(HeapInUse(), 0);

    ChainedScans.clear();
    KeyboardVector = ChainedVector;
    InitInput(80, 25);
    EXPECT_EQ(HeapInUse(), 2 * 1204);
    EXPECT_NE(InputHasRoom.load(), nullptr);
    EXPECT_TRUE(InputRoomNow());
    KeyboardInterrupt(0x1E, 0x1E61, 0);
    EXPECT_EQ(ChainedScans, std::vector<uint8_t>{0x1E});
    EXPECT_EQ(DrainKeyEvents().size(), 1u);

    InitInput(80, 25); // again in the same run: the old queues are given back
    EXPECT_EQ(HeapInUse(), 2 * 1204);

    InputExit();
    EXPECT_EQ(KeyboardVector.load(), ChainedVector);
    EXPECT_EQ(InputHasRoom.load(), nullptr);
    EXPECT_EQ(KeyEvents, nullptr);
    EXPECT_EQ(MouseEvents, nullptr);
    EXPECT_EQ(HeapInUse(), 0);
    InputExit();
    EXPECT_EQ(KeyboardVector.load(), ChainedVector);

    // Keys after the exit reach only the old vector.
    KeyboardInterrupt(0x30, 0x3062, 0);
    EXPECT_EQ(ChainedScans.size(), 2u);
    EXPECT_FALSE(InputPending());
}

TEST(InputLifecycle, AFreshMachineAfterInitInputLeavesNothingToFree)
{
    ResetMachine();
    InitInput(80, 25);
    ResetMachine(); // its heap took the queues
    InputExit();
    EXPECT_EQ(KeyEvents, nullptr);
    InitInput(80, 25);
    EXPECT_EQ(HeapInUse(), 2 * 1204);
    InputExit();
}

TEST(InputLifecycle, WithoutHeapForTheQueuesNothingIsQueuedAndNothingBreaks)
{
    ResetMachine(3, 25, 1000);
    InitInput(80, 25);
    KeyboardInterrupt(0x1E, 0x1E61, 0);
    EXPECT_FALSE(InputPending());
    EXPECT_TRUE(InputRoomNow());
    InputExit();
}

} // namespace
