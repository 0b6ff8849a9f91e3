/*
 * A watcher thread waits on a condition variable until the end is flagged or the time runs out; in
 * the second case it writes the message and ends the process itself, since the main thread may be
 * stuck.
 */
#include "pc/window/answer_watch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

struct AnswerWatchRec {
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::string Message;
    std::thread Watcher;
};

AnswerWatchRec Watch;

void WatchTime(int seconds)
{
    std::unique_lock<std::mutex> hold(Watch.Lock);
    // The predicate also catches an end flagged before this wait began, and ignores spurious
    // wakeups.
    if (Watch.Ended.wait_for(hold, std::chrono::seconds(seconds), [] { return Watch.Done; }))
        return;
    std::string line = "scrivel: " + Watch.Message + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

} // namespace

void AnswerWatchBegin(const std::string& message, int seconds)
{
    // No lock is needed, as the thread that reads these fields starts only afterwards.
    Watch.Done = false;
    Watch.Message = message;
    Watch.Watcher = std::thread(WatchTime, seconds);
}

void AnswerWatchEnd()
{
    {
        std::lock_guard<std::mutex> hold(Watch.Lock);
        Watch.Done = true;
    }
    Watch.Ended.notify_one();
    if (Watch.Watcher.joinable())
        Watch.Watcher.join();
}
