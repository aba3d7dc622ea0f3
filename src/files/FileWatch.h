#pragma once

#include "files/ChangeNotice.h"

#include "platform/PathWatcher.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Document;
class FileSystem;

// Watches the document's bound file for another program's changes, and holds what is to be told
// of them by the rule of ChangeNotices. The file and its folder are both watched, since editors
// that save by renaming a new file over the old one leave the file's own watch on a file that
// is gone; each look at the path arms the watch again on the file there now.
//
// A look compares the path's state with the file last known there. That is the document's own
// file (Document::Identity) again whenever the document loaded or saved since, so the editor's
// own saves are never told; during a save, Suspend holds what is heard until Resume.
class FileWatch : public QObject {
    Q_OBJECT
public:
    // Neither document nor files is owned; both outlive the watch.
    FileWatch(const Document& document, FileSystem& files, QObject* parent = nullptr);

    // Watches the document's bound file, and looks at it at once, so that a change since the
    // load or save is not missed. Call after each load, save and reload; watches nothing while
    // the document holds no file it loaded or saved.
    void Start();
    // Watches nothing and forgets any notice: for New, and when the document closes.
    void Stop();
    bool IsWatching() const { return watching; }

    // For the editor's own save: what is heard meanwhile is looked at only after Resume, against
    // the file the document then holds. Calls nest.
    void Suspend();
    void Resume();

    // A notice waits to be taken, or its question is open.
    bool Pending() const { return notices.Pending(); }
    // The notice to tell now, looked at afresh; nothing unless the window is active and no
    // dialog or question is open. Call Answered once its message is answered.
    std::optional<ChangeNotice> TakeNotice(bool windowActive, bool modalOpen);
    // The notice taken was answered. Without a reload, the file as it is now is known from then
    // on; after a reload, the file the document read is.
    void Answered();
    // The file as it is now has just been told of in another question (Save's): no notice
    // asks about it again.
    void Told();

Q_SIGNALS:
    // A notice began to wait. A receiver that asks the user should be queued.
    void NoticePending();
    // After each look at the path that follows what the watch heard; also when a look is held
    // back by Suspend, so that a waiting test knows the watch has acted.
    void Looked();

private:
    void Heard();
    // Brings the notices up to date with the path; true when a notice began to wait.
    bool LookNow();
    void Look();
    void Arm(const PathState& now);
    void Disarm();

    const Document& document;
    FileSystem& files;
    PathWatcher watcher; // over the path's bytes, which need not be UTF-8
    // A save by rename, or another program's, is heard as a burst of events; one look follows.
    QTimer settle;
    ChangeNotices notices;
    bool watching = false;
    int suspended = 0;
    QString path;
    // The document's file when the notices last started from it.
    std::optional<FileIdentity> documentFile;
    // The file whose own watch is armed: the one at the path when last looked at.
    std::optional<FileIdentity> armedOn;
};
