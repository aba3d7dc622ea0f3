#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// Watches files and folders named by the system's bytes (platform/NativePath.h), so that a name
// that is not UTF-8, which Qt's watcher cannot take, is watched as any other. A path is
// watched on what it names when added (a link is followed): a file for writes, its attributes,
// and its own move or deletion; a folder for names made, removed or moved in it. Through
// inotify; where the system gives no inotify instance (each user has a few), every path
// watched is told as changed each second instead, and a look at it decides.
class PathWatcher : public QObject {
    Q_OBJECT
public:
    enum class Engine { Inotify, Polling };
    // Inotify falls back to Polling when it cannot be had.
    explicit PathWatcher(Engine engine = Engine::Inotify, QObject* parent = nullptr);
    ~PathWatcher() override;
    PathWatcher(const PathWatcher&) = delete;
    PathWatcher& operator=(const PathWatcher&) = delete;

    Engine Using() const { return fd >= 0 ? Engine::Inotify : Engine::Polling; }
    // False when nothing is there to watch, or the system refuses (no room left for watches).
    bool AddFile(const QByteArray& path) { return Add(path, false); }
    bool AddFolder(const QByteArray& path) { return Add(path, true); }
    // Whether the path is watched: until removed, or until what it named is gone from the file
    // system (deleted, or its file system unmounted), which ends its watch.
    bool Watches(const QByteArray& path) const { return watched.contains(path); }
    void Remove(const QByteArray& path);
    void RemoveAll();

Q_SIGNALS:
    // Something watched changed; once for a burst of events read together.
    void Changed();

private:
    bool Add(const QByteArray& path, bool folder);
    void ReadEvents();
    void Forget(int descriptor);

    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer poll;
    QHash<QByteArray, int> watched; // path to its watch descriptor (0 while polling)
    // Two paths that name the same file share one descriptor, removed with the last of them.
    QHash<int, int> users;
};
