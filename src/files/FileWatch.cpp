#include "files/FileWatch.h"

#include "files/Document.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// Long enough for a save by rename or a delete and create to be over, short beside a person.
constexpr int SettleMilliseconds = 200;

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray("/");
}

// The folder holding the path, and the one holding the file a link at the path names, where
// a save by rename of the file itself happens; as the system's bytes.
QList<QByteArray> FoldersOf(const QString& path) {
    const QByteArray native =
        NativePath(path.startsWith(QLatin1Char('/')) ? path : QFileInfo(path).absoluteFilePath());
    QList<QByteArray> folders{FolderOf(native)};
    struct stat facts {};
    if (::lstat(native.constData(), &facts) != 0 || !S_ISLNK(facts.st_mode))
        return folders;
    char target[PATH_MAX];
    if (::realpath(native.constData(), target) && FolderOf(target) != folders.first())
        folders.append(FolderOf(target));
    return folders;
}

bool SameFile(const FileIdentity& one, const FileIdentity& other) {
    return one.Device == other.Device && one.Inode == other.Inode;
}

} // namespace

FileWatch::FileWatch(const Document& document, FileSystem& files, QObject* parent)
    : QObject(parent), document(document), files(files) {
    settle.setSingleShot(true);
    settle.setInterval(SettleMilliseconds);
    connect(&watcher, &PathWatcher::Changed, this, &FileWatch::Heard);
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

void FileWatch::Told() {
    LookNow();
    notices.Told();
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
    for (const QByteArray& folder : FoldersOf(path))
        watcher.AddFolder(folder);
    const QByteArray file = NativePath(path);
    const bool armed = watcher.Watches(file);
    const bool current = armedOn && now.What == PathState::File && SameFile(*armedOn, now.Identity);
    if (armed && current)
        return;
    if (armed)
        watcher.Remove(file);
    armedOn.reset();
    if (now.What != PathState::File || !watcher.AddFile(file))
        return;
    armedOn = now.Identity;
    // A write between the look and the arming was heard by neither watch.
    const PathState armedState = files.StateOf(path);
    if (armedState.What != PathState::File || armedState.Identity != now.Identity)
        Heard();
}

void FileWatch::Disarm() {
    watcher.RemoveAll();
    armedOn.reset();
}
