// Saves a text to a file through the editor's file system, for tests that run it as another
// user (setpriv) or kill it partway. Usage: save-file <path> <text>. Exits 0 once saved;
// otherwise prints the failure's number and description and exits 1.
//
// For tests of what a killed save leaves behind, these make it write the bytes itself, in
// pieces, through the editor's writer:
//   TYLORAN_KILL_AT=<stage>[:<n>]  kills the process (SIGKILL) at that stage (files/SaveStage.h:
//                                  TemporaryCreated, BackupStarted, BackupCopied, PieceWritten,
//                                  Synced, Replaced), the n-th time it is reached (1 by default)
//   TYLORAN_SAVE_BYTES=<n>         writes n bytes of a pattern instead of the text
//   TYLORAN_PIECE_BYTES=<n>        in pieces of n bytes (1 MB by default)
#include "files/DocumentStorage.h"
#include "files/PosixFileSystem.h"
#include "files/ReplacingWriter.h"
#include "platform/Failure.h"
#include "platform/NativePath.h"

#include <QList>

#include <csignal>
#include <cstdio>
#include <map>

namespace {

const std::map<QByteArray, SaveStage> Stages = {{"TemporaryCreated", SaveStage::TemporaryCreated},
                                                {"BackupStarted", SaveStage::BackupStarted},
                                                {"BackupCopied", SaveStage::BackupCopied},
                                                {"PieceWritten", SaveStage::PieceWritten},
                                                {"Synced", SaveStage::Synced},
                                                {"Replaced", SaveStage::Replaced}};

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = (i % 64 == 63) ? '\n' : char('a' + i % 26);
    return bytes;
}

// Writes the bytes in pieces, killed where the environment says.
void SaveInPieces(const QString& path, const QByteArray& bytes) {
    const QList<QByteArray> killAt = qgetenv("TYLORAN_KILL_AT").split(':');
    const auto stage = Stages.find(killAt.value(0));
    int timesLeft = killAt.size() > 1 ? killAt[1].toInt() : 1;
    SaveStageHook hook;
    if (stage != Stages.end())
        hook = [&](SaveStage reached) {
            if (reached == stage->second && --timesLeft == 0)
                std::raise(SIGKILL);
        };
    const qint64 pieceBytes = qEnvironmentVariableIntValue("TYLORAN_PIECE_BYTES") > 0
                                  ? qEnvironmentVariableIntValue("TYLORAN_PIECE_BYTES")
                                  : 1 << 20;
    ReplacingWriter writer(path, hook);
    for (qint64 at = 0; at < bytes.size(); at += pieceBytes)
        writer.Write(QByteArrayView(bytes).sliced(at, qMin(pieceBytes, bytes.size() - at)));
    writer.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: save-file <path> <text>\n", stderr);
        return 2;
    }
    const DocumentFormat format{TextEncoding::Utf8, false, LineBreak::Lf};
    const QString path = PathFromNative(argv[1]);
    try {
        if (qEnvironmentVariableIsSet("TYLORAN_KILL_AT") ||
            qEnvironmentVariableIsSet("TYLORAN_SAVE_BYTES")) {
            const qint64 size = qgetenv("TYLORAN_SAVE_BYTES").toLongLong();
            SaveInPieces(path, size > 0 ? Pattern(size) : QByteArray(argv[2]));
        } else {
            SaveDocumentFile(RealFileSystem(), path, QString::fromUtf8(argv[2]), format);
        }
    } catch (const Failure& failure) {
        std::printf("%d %s\n", failure.Number, qPrintable(failure.Description));
        return 1;
    }
    return 0;
}
