#include "pc/paste.h"

#include "pc/clock.h"

#include <mutex>

namespace {

std::mutex PasteMutex;
std::string Waiting; // guarded by PasteMutex
int EndedCount = 0;  // guarded by PasteMutex

} // namespace

void PasteAppend(const std::string& text, bool ended)
{
    {
        std::lock_guard<std::mutex> lock(PasteMutex);
        Waiting += text;
        if (ended)
            ++EndedCount;
    }
    RaiseInputInterrupt();
}

size_t PasteAvailable()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    return Waiting.size();
}

int PastesEnded()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    return EndedCount;
}

std::string PasteTake(size_t max)
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    std::string part = Waiting.substr(0, max);
    Waiting.erase(0, part.size());
    return part;
}

void PasteReset()
{
    std::lock_guard<std::mutex> lock(PasteMutex);
    Waiting.clear();
    EndedCount = 0;
}
