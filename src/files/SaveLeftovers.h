#pragma once

#include "files/FileSystem.h"
#include "files/PosixFile.h"
#include "files/SaveNote.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// What saves of editors that were killed left behind, found through their notes (files/
// SaveNote.h): a temporary file beside a file that a replacement never renamed into place, and
// the copy of a file's old bytes an in-place save kept. Only this editor's own names are
// looked at, only files of the user's, never through a link, and never those a running
// editor holds locked. A leftover changed within the last minimumAgeSeconds is left for a
// later look: its editor may have made it a moment ago and not yet locked it.

// An in-place save that did not finish: the file may be torn. It is offered back: the file as
// it was before the save (from the copy) or as it is now. Held locked, so that no other
// editor offers it too, until restored, discarded or let go (destroyed: kept for next time).
class UnfinishedSave {
public:
    // The file that was being saved, links followed.
    QString Path() const;
    const QByteArray& NativeFile() const { return facts.File; }
    // The copy of its bytes as they were before the save.
    const QByteArray& BackupPath() const { return backup; }
    // Whether the path still names the file the save was writing (not gone, not replaced).
    bool SameFile() const { return sameFile; }

    // Puts the file back as it was before the save, writing the copy's bytes as a save would
    // (files/ReplacingWriter.h), then removes the copy and its note. Throws a Failure, and
    // keeps them, when it cannot.
    void Restore();
    // Keeps the file as it is now; removes the copy and its note.
    void Discard();

private:
    friend struct LeftoverScan;
    UnfinishedSave(FileDescriptor note, QByteArray notePath, SaveNoteFacts facts, QByteArray backup,
                   bool sameFile);
    void RemoveLeftovers();

    FileDescriptor note;
    QByteArray notePath;
    SaveNoteFacts facts;
    QByteArray backup;
    bool sameFile = false;
};

struct SaveLeftovers {
    std::vector<std::unique_ptr<UnfinishedSave>> Unfinished;
    // Leftovers removed: temporary files and copies no save needs any more, and their notes.
    int Removed = 0;
};

constexpr qint64 DefaultLeftoverAgeSeconds = 2;

// At startup: every note in the backup folder.
SaveLeftovers ScanSaveLeftovers(qint64 minimumAgeSeconds = DefaultLeftoverAgeSeconds);
// When a file is opened: the notes of that file, and the temporary files dead editors left in
// its folder, noted or not.
SaveLeftovers ScanSaveLeftoversOf(const QString& path,
                                  qint64 minimumAgeSeconds = DefaultLeftoverAgeSeconds);
