#include "input/event_queue.h"

EventQueue* KeyEvents = nullptr;
EventQueue* MouseEvents = nullptr;
EventRec CurEvent = {};
int16_t PrevKind = 0;
int32_t PrevTime = 0;
uint8_t LastShift = 0;

void InitInput(int16_t width, int16_t rows) // PENDING
{
    (void)width;
    (void)rows;
}

bool InputPending() // PENDING
{
    return false;
}

void NextInput() // PENDING
{
}

void PostEvent(EventQueue* queue, const EventRec& event) // PENDING
{
    (void)queue;
    (void)event;
}

EventRec TakeEvent(EventQueue* queue) // PENDING
{
    (void)queue;
    EventRec none = {};
    none.Time = NoEventTime;
    return none;
}

EventRec PeekEvent(EventQueue* queue) // PENDING
{
    (void)queue;
    EventRec none = {};
    none.Time = NoEventTime;
    return none;
}

EventRec TakeNextEvent() // PENDING
{
    return EventRec{};
}

EventRec PeekNextEvent() // PENDING
{
    return EventRec{};
}

void KeyboardHook() // PENDING
{
}

void KeyboardEvent(uint8_t scan) // PENDING
{
    (void)scan;
}

void InputExit() // PENDING
{
}
