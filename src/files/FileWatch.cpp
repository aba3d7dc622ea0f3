#include "files/FileWatch.h"

#include "files/Document.h"
#include "platform/NativePath.h"

#include <QFileInfo>

namespace {

// Long enough for a save by rename or a delete and create to be over, short beside a person.
constexpr int SettleMilliseconds = 200;

// The folder holding the path, and the one holding the file a link at the path names, where
// a save by rename of the file itself happens.
QStringList FoldersOf(const QString& path) {
    const QFileInfo file(path);
    QStringList folders{file.absolutePath()};
    const QString target = file.isSymLink() ? file.canonicalFilePath() : QString();
    if (!target.isEmpty() && QFileInfo(target).absolutePath() != folders.first())
        folders.append(QFileInfo(target).absolutePath());
    return folders;
}

// Qt's watcher names paths by their text, which cannot give back bytes that are not UTF-8.
bool Watchable(const QString& path) {
    return !HoldsStrayBytes(path);
}

bool SameFile(const FileIdentity& one, const FileIdentity& other) {
    return one.Device == other.Device && one.Inode == other.Inode;
}

} // namespace

FileWatch::FileWatch(const Document& document, FileSystem& files, QObject* parent)
    : QObject(parent), document(document), files(files) {
    settle.setSingleShot(true);
    settle.setInterval(SettleMilliseconds);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::Heard);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Heard);
    connect(&settle, &QTimer::timeout, this, &FileWatch::Look);
}

void FileWatch::Start() {
    watching = true;
    Look();
}

void FileWatch::Stop() {
    watching = false;
    settle.stop();
    Disarm();
    path.clear();
    documentFile.reset();
    notices.Start(std::nullopt);
}

void FileWatch::Suspend() {
    ++suspended;
}

void FileWatch::Resume() {
    if (suspended > 0 && --suspended == 0)
        Look();
}

std::optional<ChangeNotice> FileWatch::TakeNotice(bool windowActive, bool modalOpen) {
    if (suspended > 0 || !notices.Pending() || notices.Answering() || !windowActive || modalOpen)
        return std::nullopt;
    // What was seen may be gone by now: the file put back, or the editor's own save since.
    LookNow();
    return notices.Take(windowActive, modalOpen);
}

void FileWatch::Answered() {
    // The answer covers the file as it is when given, also a change not yet heard of.
    LookNow();
    notices.Answered();
    Look();
}

void FileWatch::Heard() {
    if (!settle.isActive())
        settle.start();
}

void FileWatch::Look() {
    const bool raised = LookNow();
    Q_EMIT Looked();
    if (raised)
        Q_EMIT NoticePending();
}

bool FileWatch::LookNow() {
    if (!watching || suspended > 0)
        return false;
    const std::optional<FileIdentity>& file = document.Identity();
    if (!file || !document.HasFileName()) {
        Disarm();
        documentFile.reset();
        notices.Start(std::nullopt);
        return false;
    }
    if (document.FullPathToFile() != path) {
        Disarm();
        path = document.FullPathToFile();
        documentFile.reset();
    }
    if (file != documentFile) {
        documentFile = file;
        notices.Start(file);
    }
    const PathState now = files.StateOf(path);
    Arm(now);
    return notices.Observe(now);
}

void FileWatch::Arm(const PathState& now) {
    for (const QString& folder : FoldersOf(path)) {
        if (Watchable(folder) && !watcher.directories().contains(folder) &&
            QFileInfo(folder).isDir())
            watcher.addPath(folder);
    }
    const bool armed = watcher.files().contains(path);
    const bool current = armedOn && now.What == PathState::File && SameFile(*armedOn, now.Identity);
    if (armed && current)
        return;
    if (armed)
        watcher.removePath(path);
    armedOn.reset();
    if (now.What != PathState::File || !Watchable(path) || !watcher.addPath(path))
        return;
    armedOn = now.Identity;
    // A write between the look and the arming was heard by neither watch.
    const PathState armedState = files.StateOf(path);
    if (armedState.What != PathState::File || armedState.Identity != now.Identity)
        Heard();
}

void FileWatch::Disarm() {
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
    armedOn.reset();
}
