/*
 * Hands jobs to one worker thread through a queue under a mutex. Post counts a job in, Run counts
 * it out after it has run, and Wait compares the two counts; the one condition variable serves
 * both sides, hence notify_all.
 */
#include "recovery/DiskQueue.h"

DiskQueue::DiskQueue() : worker([this] { Run(); }) {}

DiskQueue::~DiskQueue() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void DiskQueue::Post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        ++posted;
    }
    changed.notify_all();
}

void DiskQueue::Wait() {
    std::unique_lock lock(mutex);
    const unsigned long long target = posted;
    changed.wait(lock, [&] { return done >= target; });
}

void DiskQueue::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty())
            return;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        // The lock is let go while the job runs, so that Post need not wait for it.
        lock.unlock();
        job();
        // The job's captures go before the count says it ran, so that Wait sees them released.
        job = nullptr;
        lock.lock();
        ++done;
        changed.notify_all();
    }
}
