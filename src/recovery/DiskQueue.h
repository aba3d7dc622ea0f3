#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that runs the jobs posted to it, one at a time and in the order posted, so that
// the writes and syncs of recovery records never hold up the window's thread, and a record's
// removal never overtakes its last write.
class DiskQueue {
public:
    DiskQueue();
    // Runs every job posted, then stops.
    ~DiskQueue();
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;

    void Post(std::function<void()> job);
    // Returns once every job posted before the call has run.
    void Wait();

private:
    void Run();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    unsigned long long posted = 0;
    unsigned long long done = 0;
    bool stopping = false;
    std::thread worker;
};
