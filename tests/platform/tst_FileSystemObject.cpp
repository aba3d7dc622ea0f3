/*
 * Asks FileSystemObject about files and folders whose names are not valid UTF-8, and checks that
 * it finds them by their exact bytes. The entries are made with POSIX calls on raw names, since
 * the test must not depend on the conversion it examines. In several tests a second entry has
 * U+FFFD where the first has the stray byte, and differs in size, kind or content, so that an
 * answer about the wrong one is noticed. Each test works in a temporary folder of its own.
 */
#include "NativeFiles.h"
#include "platform/Failure.h"
#include "platform/FileSystemObject.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name Latin-1 gives "café.txt", and the name it shows as, which is another file.
const QByteArray StrayName = QByteArrayLiteral("caf\xe9.txt");
// The bytes EF BF BD are U+FFFD in UTF-8, the character a decoder puts in place of the invalid E9.
const QByteArray ShownName = QByteArrayLiteral("caf\xef\xbf\xbd.txt");

// Succeeds only if all bytes were written and the close worked. The close comes first in the
// return expression, so the handle is released even after a short write. The mode counts only when
// the file is created; with 0444 the handle opened here can still write.
bool Write(const QByteArray& path, const QByteArray& bytes, mode_t mode = 0644) {
    const int handle = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (handle < 0)
        return false;
    const bool written = ::write(handle, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(handle) == 0 && written;
}

// Sets the access and the modification time alike, with zero nanoseconds, so the time read back
// can equal a QDateTime of whole seconds.
bool SetModified(const QByteArray& path, const QDateTime& time) {
    const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

} // namespace

// A file's facts are those of the file its path's bytes name, also where the name is not valid
// UTF-8 and a file named with U+FFFD in that place lies beside it.
class tst_FileSystemObject : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;

    // Appends the name as raw bytes, for the POSIX calls. PathOf gives the same path as the
    // QString that the class under test takes.
    QByteArray Native(const QByteArray& name) const {
        return QFile::encodeName(folder->path()) + '/' + name;
    }
    QString PathOf(const QByteArray& name) const { return PathFromNative(Native(name)); }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    // The folder is emptied while its object still exists to give the path; the reset then removes
    // the folder itself.
    void cleanup() {
        RemoveTreeContent(folder->path());
        folder.reset();
    }

    void aNameThatIsNotUtf8IsLookedUpByItsBytes_data() {
        QTest::addColumn<bool>("strayFileExists");
        QTest::addColumn<bool>("shownFileExists");
        QTest::newRow("both") << true << true;
        QTest::newRow("only the file with the stray byte") << true << false;
        QTest::newRow("only the file named with U+FFFD") << false << true;
    }
    // The two files differ in what is asked about: the stray one has 3 bytes and mode 0444, the
    // shown one 14 bytes and mode 0644. An answer taken from the wrong file would therefore fail a
    // check.
    void aNameThatIsNotUtf8IsLookedUpByItsBytes() {
        QFETCH(bool, strayFileExists);
        QFETCH(bool, shownFileExists);
        const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
        if (strayFileExists) {
            QVERIFY(Write(Native(StrayName), "abc", 0444));
            QVERIFY(SetModified(Native(StrayName), modified));
        }
        if (shownFileExists)
            QVERIFY(Write(Native(ShownName), "a longer text\n", 0644));
        const QString path = PathOf(StrayName);

        QCOMPARE(FileSystemObject::FileExists(path), strayFileExists);
        QCOMPARE(FileSystemObject::IsReadOnly(path), strayFileExists);
        QVERIFY(!FileSystemObject::FolderExists(path));
        // Only the file with the similar name exists in this row, so GetFile has to throw and not
        // return that one's facts.
        if (!strayFileExists) {
            QVERIFY_THROWS_EXCEPTION(Failure, FileSystemObject::GetFile(path));
            return;
        }
        const FileSystemObject::File file = FileSystemObject::GetFile(path);
        QCOMPARE(file.Size, qint64(3));
        QCOMPARE(NativePath(file.Name), StrayName);
        QCOMPARE(NativePath(file.ShortName), StrayName);
        QCOMPARE(file.ParentFolder, folder->path());
        QCOMPARE(file.DateLastModified, modified);
        QCOMPARE(file.Type, QStringLiteral("Plain text document"));
    }

    void aFolderThatIsNotUtf8IsLookedUpByItsBytes() {
        const QByteArray strayFolder = Native("d\xe9");
        QVERIFY(::mkdir(strayFolder.constData(), 0755) == 0);
        // The similar name belongs to a file here, so a lookup that reached it would get both the
        // folder and the file question wrong.
        QVERIFY(Write(Native("d\xef\xbf\xbd"), "a file, not a folder"));
        const QByteArray notes = strayFolder + "/notes.txt";
        QVERIFY(Write(notes, "abcd"));

        QVERIFY(FileSystemObject::FolderExists(PathFromNative(strayFolder)));
        QVERIFY(!FileSystemObject::FileExists(PathFromNative(strayFolder)));
        const QString inside = PathFromNative(notes);
        QVERIFY(FileSystemObject::FileExists(inside));
        const FileSystemObject::File file = FileSystemObject::GetFile(inside);
        QCOMPARE(file.Size, qint64(4));
        QCOMPARE(NativePath(file.ParentFolder), strayFolder);
    }

    void theTypeComesFromTheFilesOwnContent_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        // Without an extension the type comes from the content, which must be this file's.
        QTest::newRow("html") << QByteArray("page\xe9")
                              << QByteArray("<html><body>hi</body></html>") << "text/html";
        QTest::newRow("plain") << QByteArray("notes\xe9") << QByteArray("just words\n")
                               << "text/plain";
    }
    void theTypeComesFromTheFilesOwnContent() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QVERIFY(Write(Native(name), content));
        // Turns a name such as "page" with the byte E9 into "page" with EF BF BD. That neighbour
        // begins like a PDF, so reading the wrong file's content would give another type.
        const QByteArray shown = QByteArray(name).replace("\xe9", "\xef\xbf\xbd");
        QVERIFY(Write(Native(shown), "%PDF-1.4\n"));
        QCOMPARE(FileSystemObject::MimeTypeOf(PathFromNative(Native(name))).name(), type);
    }

    // Opening a FIFO for reading normally waits for a writer, and there is none, so code that
    // tried to look at the content would hang here.
    void aFifoGetsItsKindsTypeWithoutBeingRead() {
        QVERIFY(::mkfifo(Native("pipe\xe9").constData(), 0644) == 0);
        QCOMPARE(FileSystemObject::MimeTypeOf(PathOf("pipe\xe9")).name(),
                 QStringLiteral("inode/fifo"));
    }

    void theCurrentFolderKeepsItsBytes() {
        const QByteArray strayFolder = Native("here\xff");
        QVERIFY(::mkdir(strayFolder.constData(), 0755) == 0);
        // The current folder belongs to the whole process. It is put back before the result is
        // compared, since a failed check would leave the test while still inside a folder that
        // cleanup deletes.
        const QString kept = QDir::currentPath();
        QVERIFY(::chdir(strayFolder.constData()) == 0);
        const QString current = FileSystemObject::CurrentFolder();
        QVERIFY(QDir::setCurrent(kept));
        QCOMPARE(NativePath(current), strayFolder);
    }

    // None of these paths is created, as the parts are found from the text alone. In the untidy
    // one the double slash and the dot vanish and "x/.." cancels out, which leaves /a/b/c.txt. A
    // file in the root has "/" as its folder, not an empty text.
    void aPathIsTakenApartAsText_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("file in a folder")
            << QByteArray("/a/b/c.txt") << QByteArray("c.txt") << QByteArray("/a/b");
        QTest::newRow("file in the root")
            << QByteArray("/c.txt") << QByteArray("c.txt") << QByteArray("/");
        QTest::newRow("untidy path")
            << QByteArray("/a//b/./x/../c.txt") << QByteArray("c.txt") << QByteArray("/a/b");
        QTest::newRow("stray bytes")
            << QByteArray("/d\xe9/\xff.txt") << QByteArray("\xff.txt") << QByteArray("/d\xe9");
    }
    void aPathIsTakenApartAsText() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, name);
        // This local variable hides the member folder, which the test does not need.
        QFETCH(QByteArray, folder);
        QCOMPARE(NativePath(FileSystemObject::NameOf(PathFromNative(path))), name);
        QCOMPARE(NativePath(FileSystemObject::ParentFolderOf(PathFromNative(path))), folder);
    }
};

QTEST_GUILESS_MAIN(tst_FileSystemObject)
#include "tst_FileSystemObject.moc"
