#pragma once

#include "files/FileSystem.h"
#include "files/PosixFile.h"

#include <QByteArray>

#include <optional>

// A small note in the backup folder (files/BackupCopy.h) for each save while it runs: which
// file it writes, that file's identity before, where its new bytes or its old ones are kept,
// and how far it got. The saving editor holds it locked, so that a later one tells a save
// that is running from one whose editor was killed (files/SaveLeftovers.h).
//
//   TYLORAN-SAVE 1
//   state w
//   kind in-place
//   file /home/ann/caf%E9.txt
//   before 2049 1234 4000 1700000000 123456789
//   kept backup-Ab12Cd
//
// The path is percent-encoded bytes. In place, "kept" names the copy of the old bytes beside
// the note; for a replacement, the temporary file in the file's own folder.

enum class SaveKind { InPlace, Replacement };

enum class SaveState : char {
    Copying = 'c',  // in place: the old bytes are being copied; the file is untouched
    Writing = 'w',  // the file (in place) or the temporary file is being written
    Finished = 'f', // the file is whole and new; what is kept is no longer needed
};

struct SaveNoteFacts {
    SaveState State = SaveState::Writing;
    SaveKind Kind = SaveKind::Replacement;
    QByteArray File;                    // absolute, links followed
    std::optional<FileIdentity> Before; // nothing for a new file
    QByteArray Kept;                    // a name: in the backup folder, or beside File
};

QByteArray FormatSaveNote(const SaveNoteFacts& facts);
// Nothing when the bytes are not a whole note.
std::optional<SaveNoteFacts> ParseSaveNote(const QByteArray& bytes);

// A note written and held for one save. Removed when the save is done with it, unless kept.
class SaveNote {
public:
    // Creates the note in the backup folder, whose name begins with prefix and is unlike any
    // other's, and locks it. In place, the copy it keeps is named as the note, less ".save".
    // Throws a Failure when it cannot.
    SaveNote(const QByteArray& folder, const QByteArray& prefix, const SaveNoteFacts& facts);
    ~SaveNote();
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;

    const QByteArray& Path() const { return path; }
    // The path of the copy it keeps, in place.
    QByteArray KeptPath() const { return path.chopped(5); }
    // Writes the state; with sync, makes the note and its name last through a power cut.
    // Returns 0 or an errno.
    int SetState(SaveState state, bool sync);
    // Writes the note anew. Returns 0 or an errno.
    int Rewrite(const SaveNoteFacts& facts);
    // Leaves the note where it is, for a later editor to offer back what it keeps.
    void Keep() { kept = true; }

private:
    QByteArray folder;
    QByteArray path;
    QByteArray tag;
    FileDescriptor note;
    bool kept = false;
};

// Six random letters and digits, as mkstemp would pick.
QByteArray RandomTag();
