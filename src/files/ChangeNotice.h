#pragma once

#include "files/FileSystem.h"

#include <QString>

#include <optional>

// What another program did to the file at a watched path, against the file last known there.
enum class FileChangeKind {
    Unchanged,      // the same file in the same state, or still nothing
    ChangedInPlace, // the same file written to: another size or modification time
    Replaced,       // another file at the path, as editors that save by renaming leave
    Gone,           // nothing at the path, or no longer a file: deleted or moved away
};

// known: the file last known at the path; none when it was known to be gone.
FileChangeKind ClassifyChange(const std::optional<FileIdentity>& known, const PathState& now);

struct ChangeNotice {
    FileChangeKind Kind = FileChangeKind::Unchanged;
    PathState Seen; // the path when last looked at
};

// When another program's change is told: once per change, only to an active window with no
// dialog or question open. Changes seen while a notice waits, or while its question is open,
// only bring it up to date, so a file appended to every second raises one question until it is
// answered; the change after the answer raises the next.
class ChangeNotices {
public:
    // Forgets any notice: known is the file the document now holds at the path.
    void Start(const std::optional<FileIdentity>& known);
    // The path as just looked at; true when a notice became pending. A path back as it was
    // withdraws a notice not yet taken.
    bool Observe(const PathState& now);
    // A notice waits to be taken, or its question is open.
    bool Pending() const { return pending.has_value(); }
    bool Answering() const { return answering; }
    // The notice to tell now, if one waits and the window may tell it; the question is then
    // open until Answered.
    std::optional<ChangeNotice> Take(bool windowActive, bool modalOpen);
    // The question was answered without reloading: the path as last seen is known from now on,
    // so the same change is not told again. A reload calls Start with the file read instead.
    void Answered();
    // The change was told some other way (Save's question): a notice of it is not taken, and
    // the path as last seen is known from now on.
    void Told();
    // The file the next change is measured against.
    const std::optional<FileIdentity>& Known() const { return known; }

private:
    std::optional<FileIdentity> known;
    std::optional<ChangeNotice> pending;
    bool answering = false;
};

// What a notice says, as a message box: text, title and style (platform/MessageStyle.h).
struct NoticeMessage {
    QString Text;
    QString Title;
    int Style = 0;
};

// A changed or replaced file offers to reload it (No is the default when that loses unsaved
// changes); a deleted or moved one says the text is kept.
NoticeMessage MessageForNotice(FileChangeKind kind, bool modified, const QString& fileTitle);
// Whether Yes to the notice's question means reloading the file.
bool OffersReload(FileChangeKind kind);
