#pragma once

#include "files/BackupCopy.h"
#include "files/FileSystem.h"
#include "files/PosixFile.h"
#include "files/SaveNote.h"
#include "files/SaveStage.h"
#include "platform/Failure.h"

#include <array>
#include <ctime>
#include <optional>
#include <sys/types.h>

struct stat;

// The real FileWriter. Where a rename keeps everything, the bytes go to a temporary file beside
// the old one, which then takes its place: the old file or the new one is always whole on
// disk. Where a rename would lose something (a file with more than one link, a folder the user
// cannot write, an owner, group, permission or extended attribute the new file cannot be
// given), the file is rewritten in place once a copy of its old bytes is made (BackupCopy); any
// failure puts the old bytes back, and the copy is removed once the file is whole. A symbolic
// link stays a link and its target is written. While it runs, a note in the backup folder
// (files/SaveNote.h) says where its leftovers would be, should the editor be killed.
class ReplacingWriter : public FileWriter {
public:
    // hook: told each stage the save reaches, for tests that stop it there.
    explicit ReplacingWriter(const QString& path, SaveStageHook hook = {});
    ~ReplacingWriter() override;
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    void Write(QByteArrayView piece) override;
    void Restart() override;
    FileIdentity Commit() override;

private:
    int CreateTemporary(mode_t mode, const std::optional<FileIdentity>& before);
    bool StartReplacement(const struct stat& old);
    void NoteTemporary(const QByteArray& temporary, const std::optional<FileIdentity>& before);
    bool TakeOverFacts(const struct stat& old);
    bool CopyAttributes() const;
    void StartInPlace(const struct stat& old);
    void RemoveTemporary();
    void PutBackOldBytes(Failure* failure);
    [[noreturn]] void Fail(int osError);

    SaveStageHook hook;
    QByteArray filePath; // the target, links followed
    FileDescriptor folder;
    QByteArray name;                    // the target's name in folder
    std::optional<SaveNote> note;       // only for a replacement
    QByteArray temporaryName;           // while a temporary file is written
    FileDescriptor file;                // the temporary file, or the target rewritten in place
    std::optional<BackupCopy> backup;   // only in place
    std::array<timespec, 2> oldTimes{}; // access and modification, put back with the bytes
    qint64 written = 0;
    bool touched = false;
    bool finished = false;
};
