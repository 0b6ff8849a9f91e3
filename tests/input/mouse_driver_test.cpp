// The mouse driver interface: show and hide, placing and confining the pointer, its text-cursor
// look, and the events the handler posts for the driver's reports.
#include "input/event_queue.h"
#include "input/mouse_driver.h"
#include "pc/headless/headless_device.h"
#include "pc/machine/mouse.h"
#include "support/machine_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The driver centres the mouse at reset: pixel (320, 96), the 0-based cell (40, 12).
constexpr int StartX = 320;
constexpr int StartY = 96;

class MouseDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMachine();
        InitInput(80, 25);
    }
    void TearDown() override { InputExit(); }
};

// Reports the mouse at (x, y) with the buttons and returns what the handler posted.
std::vector<EventRec> Report(int x, int y, uint16_t buttons)
{
    HeadlessMouse(x, y, buttons);
    HeadlessDeliverDue();
    std::vector<EventRec> events;
    for (EventRec e = TakeEvent(MouseEvents); e.Kind != EvNone; e = TakeEvent(MouseEvents))
        events.push_back(e);
    return events;
}

std::vector<int16_t> Kinds(const std::vector<EventRec>& events)
{
    std::vector<int16_t> kinds;
    for (const EventRec& e : events)
        kinds.push_back(e.Kind);
    return kinds;
}

TEST_F(MouseDriver, StartsInTheDriversCellHiddenAndPresent)
{
    EXPECT_TRUE(MousePresent);
    EXPECT_FALSE(MouseShown);
    EXPECT_EQ(LastMouseCol, 40);
    EXPECT_EQ(LastMouseRow, 12);
    EXPECT_FALSE(MousePointerShown());
}

TEST_F(MouseDriver, ShowAndHideDoNotLetTheDriversCounterDrift)
{
    MouseShow();
    MouseShow();
    MouseHide();
    EXPECT_FALSE(MousePointerShown());
    MouseHide();
    MouseShow();
    EXPECT_TRUE(MousePointerShown());
}

TEST_F(MouseDriver, MovesInsideOneCellPostNothingAndANewCellOneMove)
{
    EXPECT_TRUE(Report(StartX + 3, StartY + 7, 0).empty());
    std::vector<EventRec> events = Report(StartX + 8, StartY + 7, 0);
    ASSERT_EQ(Kinds(events), std::vector<int16_t>{EvMove});
    EXPECT_EQ(events[0].MouseCol0, 41);
    EXPECT_EQ(events[0].MouseRow0, 12);
    EXPECT_EQ(events[0].MouseCol, 42);
    EXPECT_EQ(events[0].MouseRow, 13);
    EXPECT_EQ(LastMouseCol, 41);
}

TEST_F(MouseDriver, OneReportPostsMoveThenPressThenReleaseWithOneTime)
{
    std::vector<EventRec> events = Report(StartX + 16, StartY, MouseLeftButton);
    ASSERT_EQ(Kinds(events), (std::vector<int16_t>{EvMove, EvLeftDown}));
    EXPECT_EQ(events[0].Time, events[1].Time);
    EXPECT_EQ(events[1].Buttons, MouseLeftButton);

    events = Report(StartX + 24, StartY, MouseRightButton);
    ASSERT_EQ(Kinds(events), (std::vector<int16_t>{EvMove, EvLeftUp, EvRightDown}));
    EXPECT_EQ(events[2].Buttons, MouseRightButton);
    EXPECT_EQ(Kinds(Report(StartX + 24, StartY, 0)), std::vector<int16_t>{EvRightUp});
}

TEST_F(MouseDriver, MouseMoveToPlacesThePointerAndItsCellIsNoMove)
{
    MouseMoveTo(2, 1);
    EXPECT_EQ(MousePointerX(), 0);
    EXPECT_EQ(MousePointerY(), 8);
    EXPECT_EQ(LastMouseCol, 0);
    EXPECT_EQ(LastMouseRow, 1);
    EXPECT_EQ(MouseCellCol(), 0);
    EXPECT_EQ(MouseCellRow(), 1);
    EXPECT_TRUE(Report(3, 12, 0).empty());
    std::vector<EventRec> events = Report(3, 12, MouseLeftButton);
    ASSERT_EQ(Kinds(events), std::vector<int16_t>{EvLeftDown});
    EXPECT_EQ(events[0].MouseRow, 2);
    EXPECT_EQ(events[0].MouseCol, 1);
}

TEST(MouseLimits, TheMouseStaysInsideTheScreenTheBiosReports)
{
    struct Case {
        uint8_t Rows;
    };
    const Case cases[] = {{25}, {43}, {20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Rows));
        ResetMachine(3, c.Rows);
        InitInput(80, 25);
        HeadlessMouse(5000, 5000, 0);
        HeadlessDeliverDue();
        EventRec e = TakeEvent(MouseEvents);
        EXPECT_EQ(e.Kind, EvMove);
        EXPECT_EQ(e.MouseCol, 80);
        EXPECT_EQ(e.MouseRow, c.Rows);
        InputExit();
    }
}

TEST_F(MouseDriver, MouseWindowConfinesThePointerToTheCells)
{
    MouseWindow(10, 20, 5, 6);
    EXPECT_EQ(Report(0, 0, 0)[0].MouseCol, 10);
    EXPECT_EQ(MousePointerY(), 8 * 4);
    std::vector<EventRec> events = Report(5000, 5000, 0);
    EXPECT_EQ(events[0].MouseCol, 20);
    EXPECT_EQ(events[0].MouseRow, 6);
}

TEST_F(MouseDriver, TheTextCursorShowsTheCharacterInAttribute7F)
{
    EXPECT_EQ(AttrMask(0x7F), 0x7F00);
    uint32_t masks = CursorMasks(255, AttrMask(127));
    EXPECT_EQ(masks, 0x7F0000FFu);
    EXPECT_EQ(CursorMasks(0x12AB, 0x34CD), 0x3412CDABu);
    MouseTextCursor(masks);
    EXPECT_EQ(MouseScreenMask(), 0x00FF);
    EXPECT_EQ(MouseCursorMask(), 0x7F00);
}

TEST_F(MouseDriver, InputExitHidesTheMouseAndRemovesTheHandler)
{
    MouseShow();
    InputExit();
    EXPECT_FALSE(MousePointerShown());
    EXPECT_FALSE(MouseShown);
    HeadlessMouse(StartX + 8, StartY, MouseLeftButton);
    HeadlessDeliverDue();
    EXPECT_FALSE(InputPending());
}

TEST(NoMouseDriver, EveryCallStillRunsAndNoMouseEventArrives)
{
    ResetMachine();
    HeadlessReset(3, 25, false);
    InitInput(80, 25);
    EXPECT_FALSE(MousePresent);
    EXPECT_EQ(LastMouseCol, 81);
    MouseShow();
    MouseMoveTo(3, 3);
    MouseWindow(1, 80, 1, 25);
    MouseTextCursor(CursorMasks(255, AttrMask(127)));
    EXPECT_FALSE(MousePointerShown());
    HeadlessMouse(8, 8, MouseLeftButton);
    HeadlessDeliverDue();
    EXPECT_FALSE(InputPending());
    MouseHide();
    InputExit();
}

} // namespace
