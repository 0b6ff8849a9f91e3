// The virtual PC's devices as the programs see them: heap budget, keyboard
// buffer and vector, mouse driver, clock and the headless script.
#include "pc/headless/headless_device.h"
#include "pc/machine/clock.h"
#include "pc/machine/heap.h"
#include "pc/machine/keyboard.h"
#include "pc/machine/mouse.h"
#include "pc/machine/video.h"
#include "support/machine_fixture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> SeenScans;
void RecordScan(uint8_t scan)
{
    SeenScans.push_back(scan);
}

struct Report {
    uint16_t Conditions, Buttons, X, Y;
};
std::vector<Report> Reports;
void RecordReport(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y)
{
    Reports.push_back({conditions, buttons, x, y});
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        SeenScans.clear();
        Reports.clear();
    }
};

} // namespace

TEST_F(Machine, HeapChargesExactSizesAgainstItsBudget)
{
    HeapInit(1000);
    void* a = HeapAlloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TotalFree(), 400);
    EXPECT_EQ(LargestFreeBlock(), 400);
    EXPECT_EQ(HeapAlloc(401), nullptr);
    void* b = HeapAlloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TotalFree(), 0);
    HeapFree(a, 600);
    HeapFree(b, 400);
    EXPECT_EQ(TotalFree(), 1000);
    EXPECT_EQ(HeapInUse(), 0);
}

TEST_F(Machine, KeyboardInterruptBuffersTheKeyThenCallsTheVector)
{
    uint16_t key = 0;
    EXPECT_FALSE(BiosKeyAvailable(&key));
    KeyboardVector = RecordScan;
    uint32_t stamp = InputInterruptStamp();
    KeyboardInterrupt(0x1E, 0x1E61, 0);
    EXPECT_NE(InputInterruptStamp(), stamp);
    ASSERT_EQ(SeenScans.size(), 1u);
    EXPECT_EQ(SeenScans[0], 0x1E);
    ASSERT_TRUE(BiosKeyAvailable(&key));
    EXPECT_EQ(key, 0x1E61);
    EXPECT_EQ(BiosReadKey(), 0x1E61);
    EXPECT_FALSE(BiosKeyAvailable(&key));

    KeyboardInterrupt(0x2A, 0, ShiftLeft); // Shift buffers nothing
    EXPECT_FALSE(BiosKeyAvailable(&key));
    EXPECT_EQ(BiosShiftFlags, ShiftLeft);
}

TEST_F(Machine, BiosBufferHoldsFifteenKeys)
{
    for (int i = 0; i < 20; ++i)
        KeyboardInterrupt(0x1E, static_cast<uint16_t>(0x1E00 + i), 0);
    int n = 0;
    uint16_t key;
    while (BiosKeyAvailable(&key)) {
        EXPECT_EQ(BiosReadKey(), 0x1E00 + n);
        ++n;
    }
    EXPECT_EQ(n, 15);
}

// A device's reader waiting for room in full queues is freed when the device closes.
TEST_F(Machine, AWaitForInputRoomEndsWhenCancelled)
{
    InputHasRoom = [] { return false; };
    std::atomic<int> result{-1};
    std::thread reader([&] { result = WaitForInputRoom() ? 1 : 0; });
    InputRoomMade(); // still full: the reader goes on waiting
    CancelInputRoomWait();
    reader.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(WaitForInputRoom()); // from then on, at once
    ResumeInputRoomWait();
    InputHasRoom = [] { return true; };
    EXPECT_TRUE(WaitForInputRoom());
}

TEST_F(Machine, MouseDriverReportsConditionsWithinItsLimits)
{
    ASSERT_TRUE(MouseDriverReset());
    MouseDriverSetHandler(31, RecordReport);
    MouseDriverHorizontalRange(0, 79 * 8);
    MouseDriverVerticalRange(0, 24 * 8);
    MouseDriverSetPosition(0, 0);
    MouseInterrupt(16, 8, MouseLeftButton);
    MouseInterrupt(16, 8, 0);
    MouseInterrupt(5000, -40, MouseRightButton);
    ASSERT_EQ(Reports.size(), 3u);
    EXPECT_EQ(Reports[0].Conditions, MouseMovedBit | MouseLeftPressBit);
    EXPECT_EQ(Reports[0].X, 16);
    EXPECT_EQ(Reports[0].Y, 8);
    EXPECT_EQ(Reports[1].Conditions, MouseLeftReleaseBit);
    EXPECT_EQ(Reports[2].Conditions, MouseMovedBit | MouseRightPressBit);
    EXPECT_EQ(Reports[2].X, 79 * 8);
    EXPECT_EQ(Reports[2].Y, 0);
}

TEST_F(Machine, MouseShowCounterMatchesTheDriver)
{
    ASSERT_TRUE(MouseDriverReset());
    EXPECT_FALSE(MousePointerShown());
    MouseDriverShow();
    MouseDriverShow(); // the counter stops at 0
    EXPECT_TRUE(MousePointerShown());
    MouseDriverHide();
    EXPECT_FALSE(MousePointerShown());
}

TEST_F(Machine, NoMouseMeansNoDriverAndNoReports)
{
    HeadlessReset(3, 25, false);
    EXPECT_FALSE(MouseDriverReset());
    MouseDriverSetHandler(31, RecordReport);
    MouseInterrupt(8, 8, MouseLeftButton);
    EXPECT_TRUE(Reports.empty());
}

TEST_F(Machine, VirtualClockTicksAtBiosRate)
{
    EXPECT_EQ(BiosTicks(), 0);
    AdvanceVirtualClock(1000000);
    EXPECT_EQ(BiosTicks(), 18);
    AdvanceVirtualClock(9000000);
    EXPECT_EQ(BiosTicks(), 182);
}

TEST_F(Machine, ScriptedEventsArriveWhenTheProgramWaits)
{
    KeyboardVector = RecordScan;
    HeadlessKeyAt(10, 0x1E61);
    HeadlessKeyAt(5, 0x3062);
    HeadlessMouseAt(7, 8, 8, 0);
    uint32_t stamp = InputInterruptStamp();
    HaltForInput(stamp, -1);
    EXPECT_EQ(BiosTicks(), 5);
    ASSERT_EQ(SeenScans.size(), 1u);
    EXPECT_EQ(SeenScans[0], 0x30);
    // A wait of 10 ticks delivers what falls inside it.
    BiosWait(10 * 54925);
    EXPECT_EQ(SeenScans.size(), 2u);
    EXPECT_EQ(HeadlessPending(), 0);
    EXPECT_GE(HeadlessPresentCount(), 2);
}

TEST_F(Machine, VideoCellsFollowTheModesSegment)
{
    EXPECT_EQ(VideoCells(ColorVideoSeg), VideoRam);
    EXPECT_NE(VideoCells(MonoVideoSeg), VideoRam);
    HeadlessReset(7, 25, true);
    EXPECT_EQ(VideoCells(MonoVideoSeg), VideoRam);
    EXPECT_EQ(VideoRam[0], 0x0720);
}
