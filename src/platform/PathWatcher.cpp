/*
 * Turns inotify events, or a one-second timer when there is no inotify descriptor, into the one
 * signal Changed. Add records a path in watched and counts it in users under its descriptor;
 * Remove gives that count back, and ReadEvents drops both through Forget once the system ends a
 * watch. A negative fd means polling, where users stays empty and each path is stored with 0.
 */
#include "platform/PathWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int PollMilliseconds = 1000;

// A file's own changes; a folder's are the names in it. A folder watch does not take writes to
// the files in it: a busy folder would wake the editor at each.
constexpr quint32 FileEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr quint32 FolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                 IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// stat follows links, so a link counts as what it points to. The kind has to match: IN_ONLYDIR
// makes the system refuse a file for a folder watch, but nothing there refuses a folder for a file
// watch.
bool Names(const QByteArray& path, bool folder) {
    struct stat facts {};
    return ::stat(path.constData(), &facts) == 0 &&
           (folder ? S_ISDIR(facts.st_mode) : !S_ISDIR(facts.st_mode));
}

} // namespace

PathWatcher::PathWatcher(Engine engine, QObject* parent) : QObject(parent) {
    if (engine == Engine::Inotify)
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, &PathWatcher::ReadEvents);
    } else {
        poll.setInterval(PollMilliseconds);
        connect(&poll, &QTimer::timeout, this, &PathWatcher::Changed);
    }
}

PathWatcher::~PathWatcher() {
    // The notifier goes first, since it must not outlive the descriptor it listens on.
    notifier.reset();
    if (fd >= 0)
        ::close(fd);
}

bool PathWatcher::Add(const QByteArray& path, bool folder) {
    if (path.isEmpty() || watched.contains(path))
        return !path.isEmpty();
    if (fd < 0) {
        if (!Names(path, folder))
            return false;
        watched.insert(path, 0);
        poll.start();
        return true;
    }
    if (!Names(path, folder))
        return false;
    const int descriptor =
        ::inotify_add_watch(fd, path.constData(), folder ? FolderEvents : FileEvents);
    if (descriptor < 0)
        return false;
    watched.insert(path, descriptor);
    // inotify returns the same descriptor for a second path to the same file, so the count becomes
    // 2 and the first Remove leaves the watch in place.
    ++users[descriptor];
    return true;
}

void PathWatcher::Remove(const QByteArray& path) {
    const auto found = watched.constFind(path);
    if (found == watched.constEnd())
        return;
    const int descriptor = *found;
    watched.erase(found);
    if (fd < 0) {
        if (watched.isEmpty())
            poll.stop();
        return;
    }
    if (--users[descriptor] <= 0) {
        users.remove(descriptor);
        ::inotify_rm_watch(fd, descriptor);
    }
}

void PathWatcher::RemoveAll() {
    // A copy of the keys, because Remove erases from watched during the loop.
    const QList<QByteArray> paths = watched.keys();
    for (const QByteArray& path : paths)
        Remove(path);
}

void PathWatcher::Forget(int descriptor) {
    users.remove(descriptor);
    for (auto it = watched.begin(); it != watched.end();) {
        if (*it == descriptor)
            it = watched.erase(it);
        else
            ++it;
    }
}

void PathWatcher::ReadEvents() {
    alignas(inotify_event) char events[16 * 1024];
    bool heard = false;
    for (;;) {
        // fd is non-blocking, so the loop drains the queue until read fails with EAGAIN; a
        // blocking read would hang here.
        const ssize_t size = ::read(fd, events, sizeof events);
        if (size <= 0) {
            if (size < 0 && errno == EINTR)
                continue;
            break;
        }
        heard = true;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // The system ended the watch: what it named is gone, or a removal of ours arrives.
            if (event->mask & IN_IGNORED)
                Forget(event->wd);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (heard)
        Q_EMIT Changed();
}
