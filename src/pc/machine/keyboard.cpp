#include "pc/machine/keyboard.h"

#include "pc/machine/clock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

uint8_t BiosShiftFlags = 0;
std::atomic<KeyboardVectorProc> KeyboardVector{nullptr};
std::atomic<bool (*)()> InputHasRoom{nullptr};

namespace {

// The BIOS keeps 16 words at 0040:001E, one always free.
constexpr int BiosBufferSize = 16;
uint16_t BiosBuffer[BiosBufferSize];
int BiosHead = 0; // next word to read
int BiosTail = 0; // next word to write

std::mutex RoomMutex;
std::condition_variable RoomSignal;
std::atomic<bool> RoomWaitCancelled{false};

} // namespace

bool BiosKeyAvailable(uint16_t* key)
{
    if (BiosHead == BiosTail)
        return false;
    *key = BiosBuffer[BiosHead];
    return true;
}

uint16_t BiosReadKey()
{
    uint16_t key = 0;
    if (!BiosKeyAvailable(&key))
        return 0;
    BiosHead = (BiosHead + 1) % BiosBufferSize;
    return key;
}

void KeyboardInterrupt(uint8_t scan, uint16_t biosKey, uint8_t shiftFlags)
{
    BiosShiftFlags = shiftFlags;
    if (biosKey != 0) {
        int next = (BiosTail + 1) % BiosBufferSize;
        if (next != BiosHead) { // a full BIOS buffer drops the key, as the BIOS does
            BiosBuffer[BiosTail] = biosKey;
            BiosTail = next;
        }
    }
    KeyboardVectorProc vector = KeyboardVector.load();
    if (vector != nullptr)
        vector(scan);
    RaiseInputInterrupt();
}

bool InputRoomNow()
{
    bool (*check)() = InputHasRoom.load();
    return check == nullptr || check();
}

bool WaitForInputRoom()
{
    if (RoomWaitCancelled.load())
        return false;
    if (InputHasRoom == nullptr)
        return true;
    std::unique_lock<std::mutex> lock(RoomMutex);
    RoomSignal.wait(lock, [] { return RoomWaitCancelled.load() || InputRoomNow(); });
    return !RoomWaitCancelled.load();
}

void InputRoomMade()
{
    {
        std::lock_guard<std::mutex> lock(RoomMutex);
    }
    RoomSignal.notify_all();
}

void CancelInputRoomWait()
{
    {
        // Under the lock, so that a reader between its look and its sleep cannot miss it.
        std::lock_guard<std::mutex> lock(RoomMutex);
        RoomWaitCancelled = true;
    }
    RoomSignal.notify_all();
}

void ResumeInputRoomWait()
{
    RoomWaitCancelled = false;
}

void KeyboardReset()
{
    BiosHead = BiosTail = 0;
    BiosShiftFlags = 0;
    KeyboardVector = nullptr;
    InputHasRoom = nullptr;
    RoomWaitCancelled = false;
}
