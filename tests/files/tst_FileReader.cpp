#include "NativeFiles.h"
#include "files/DocumentFile.h"
#include "files/DocumentStorage.h"
#include "files/PosixFileSystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Bytes of no repeating pattern within a block, so that a block read at the wrong offset shows.
QByteArray Numbered(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size + 16);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(size);
    return bytes;
}

// The rest of the pass, from where the reader stands.
QByteArray ReadOn(FileReader& file) {
    QByteArray bytes;
    for (QByteArrayView block = file.Next(); !block.isEmpty(); block = file.Next())
        bytes += block;
    return bytes;
}

QByteArray Pass(FileReader& file) {
    file.Rewind();
    return ReadOn(file);
}

// Dates the file long ago, so that any later write gives it another modification time.
bool MakeOld(const QString& path) {
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// What another program does to the file while it is open.
using Change = bool (*)(const QString& path, const QByteArray& bytes);

bool Append(const QString& path, const QByteArray&) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write("more") == 4;
}
bool Truncate(const QString& path, const QByteArray& bytes) {
    return QFile::resize(path, bytes.size() / 2);
}
bool RewriteInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QByteArray other = bytes;
    other[other.size() - 1] = '!';
    return file.open(QIODevice::ReadWrite) && file.write(other) == other.size();
}

} // namespace

Q_DECLARE_METATYPE(Change)

// Files read block by block from disk, as a load reads them.
class tst_FileReader : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    QString path;

private Q_SLOTS:
    void init() {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("doc.txt"));
    }

    void everyPassGivesTheWholeFileFromItsFirstByte() {
        const QByteArray bytes = Numbered((qsizetype(5) << 19) + 3); // past two blocks
        QVERIFY(WriteBytes(path, bytes));
        const std::unique_ptr<FileReader> file = OpenDocumentFile(path);
        QCOMPARE(file->Identity(), DocumentPathState(path).Identity);
        QCOMPARE(Pass(*file), bytes);
        // Started again partway, and after a pass to the end.
        file->Rewind();
        QVERIFY(!file->Next().isEmpty());
        QCOMPARE(Pass(*file), bytes);
        QCOMPARE(Pass(*file), bytes);
    }

    void aFileReplacedWhileOpenIsReadAsItWas() {
        const QByteArray bytes = Numbered(3 << 20);
        QVERIFY(WriteBytes(path, bytes));
        const std::unique_ptr<FileReader> file = OpenDocumentFile(path);
        const FileIdentity opened = file->Identity();
        file->Rewind();
        file->Next();
        const QString other = folder.filePath(QStringLiteral("new.txt"));
        QVERIFY(WriteBytes(other, "new\n"));
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(path).constData()) == 0);
        QCOMPARE(Pass(*file), bytes);
        QCOMPARE(file->Identity(), opened);
    }

    void aFileChangedWhileOpenFailsRatherThanMixVersions_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("rewind"); // changed between passes, or within the last one
        QTest::newRow("grown between passes") << Change(Append) << true;
        QTest::newRow("truncated between passes") << Change(Truncate) << true;
        QTest::newRow("rewritten between passes") << Change(RewriteInPlace) << true;
        QTest::newRow("grown within a pass") << Change(Append) << false;
        QTest::newRow("truncated within a pass") << Change(Truncate) << false;
        QTest::newRow("rewritten within a pass") << Change(RewriteInPlace) << false;
    }
    void aFileChangedWhileOpenFailsRatherThanMixVersions() {
        QFETCH(Change, change);
        QFETCH(bool, rewind);
        const QByteArray bytes = Numbered(3 << 20);
        QVERIFY(WriteBytes(path, bytes));
        QVERIFY(MakeOld(path));
        const std::unique_ptr<FileReader> file = OpenDocumentFile(path);
        file->Rewind();
        QVERIFY(!file->Next().isEmpty());
        QVERIFY(change(path, bytes));
        QVERIFY_THROWS_EXCEPTION(FileChanged, rewind ? Pass(*file) : ReadOn(*file));
    }

    void aFileThatTellsNoLengthIsReadWholeOnce() {
        // Its bytes differ from one read to the next; every pass gives those of the first.
        const QString uptime = QStringLiteral("/proc/uptime");
        const std::unique_ptr<FileReader> file = OpenDocumentFile(uptime);
        QCOMPARE(file->Identity().Size, 0);
        const QByteArray first = Pass(*file);
        QVERIFY(!first.isEmpty());
        QTest::qSleep(30);
        QVERIFY(ReadBytes(uptime) != first);
        QCOMPARE(Pass(*file), first);
    }

    // A load decodes the file's bytes as they decode whole, here across blocks of the real
    // reader: a character or a line break cut by a block's end, an encoding that a late block
    // shows to be another.
    void aLoadGivesTheTextTheWholeBytesGive_data() {
        QTest::addColumn<QByteArray>("bytes");
        const qsizetype block = 1 << 20;
        QByteArray ascii = Numbered(3 * block);
        QTest::newRow("ASCII") << ascii;
        QByteArray cutCharacter = ascii;
        cutCharacter.replace(block - 1, 3, "\xe2\x82\xac");
        QTest::newRow("UTF-8 character across blocks") << cutCharacter;
        QByteArray cutBreak = ascii;
        cutBreak.replace(block - 1, 2, "\r\n");
        cutBreak.replace(10, 2, "\r\n");
        QTest::newRow("CR LF across blocks") << cutBreak;
        QByteArray late = cutBreak;
        late[2 * block + 5] = char(0x81); // neither UTF-8 nor Windows-1252
        QTest::newRow("Latin-1 shown by the last block") << late;
    }
    void aLoadGivesTheTextTheWholeBytesGive() {
        QFETCH(QByteArray, bytes);
        QVERIFY(WriteBytes(path, bytes));
        const LoadedDocument loaded = LoadDocumentFile(RealFileSystem(), path);
        const DecodedDocument whole = DecodeDocument(bytes);
        QCOMPARE(loaded.Format, whole.Format);
        QVERIFY(loaded.Text.Text() == whole.Text);
        QCOMPARE(loaded.Text.StructureFault(), QString());
        QCOMPARE(loaded.Identity, DocumentPathState(path).Identity);
    }
};

QTEST_MAIN(tst_FileReader)
#include "tst_FileReader.moc"
