#include "shell/key_queue.h"

KeyCode KeyQueue[KeyQueueSize] = {};
uint8_t ClickZone = 0;

void PushKey(KeyCode code) // PENDING
{
    (void)code;
}

KeyCode PopKey() // PENDING
{
    return 0;
}

void FlushKeys()
{
    KeyHead = KeyTail;
}

bool PollInput() // PENDING
{
    return false;
}

bool CheckAbort() // PENDING
{
    return false;
}

KeyCode ReadCommandKey() // PENDING
{
    return 0;
}
