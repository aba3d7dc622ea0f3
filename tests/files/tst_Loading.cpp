/*
 * Drives the main window through loading files of ordinary, odd and enormous kinds, and checks
 * what the document, the recent-files settings and the shown messages are afterwards. init builds
 * a fresh harness and window for each test, and cleanup fails a test that left a scripted answer
 * unused. A test therefore scripts its message boxes and file dialogs before the action that
 * raises them. Tests of a refused load take a snapshot of the document first and compare it
 * afterwards. Those about memory use sparse files and a limit on the address space, so that sizes
 * in gigabytes need little disk.
 */
#include "AddressSpaceLimit.h"
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "platform/AvailableMemory.h"
#include "platform/MessageStyle.h"
#include "settings/SettingsKeys.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include <limits>
#include <optional>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Matched character for character with what the message box is given, so this wording changes only
// together with the program's own.
const QString LargeFileText = QStringLiteral(
    "The file you are trying to open is large enough. It may or not open correctly. The machine "
    "might seem to be not-responding during operation. Do you want to continue?");
const QString TooLargeText =
    QStringLiteral("Not enough memory available to open this file. Quit one or more applications "
                   "to increase available memory, or open a smaller file.");
const QString NotFoundText =
    QStringLiteral("File not found. Probably it has been moved from its original location");

// Resizing a new file leaves a hole which reads as zero bytes, so a file of any size is made
// quickly. WriteOnly empties a file already there. A failed QVERIFY returns from this helper
// alone, and the calling test runs on, marked as failed.
void MakeSparse(const QString& path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// Something other than a file at path, which a load must not read; gives the path to load, or
// nothing when it could not be made.
using MakeOdd = QString (*)(const QString& path);

// mkdir also fails when the name is taken, so an empty result covers that case too.
QString MakeFolder(const QString& path) {
    return QDir().mkdir(path) ? path : QString();
}
QString MakeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QString();
}
// bind is what creates the entry in the file system, and the entry stays after the descriptor is
// closed; nobody has to listen on it. If socket fails, bind fails on the bad descriptor and the
// result is empty.
QString MakeSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // The address holds the path in a fixed array and needs a byte for the terminating zero, so a
    // path exactly as long as the array is refused as well.
    if (size_t(native.size()) >= sizeof address.sun_path)
        return QString();
    address.sun_family = AF_UNIX;
    qstrcpy(address.sun_path, native.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound ? path : QString();
}
QString MakeDevice(const QString& path) {
    // As /dev/zero, which would never end.
    const dev_t zero = makedev(1, 5);
    // Making a device node needs privilege on Linux; without it mknod fails and the empty path
    // tells the test so.
    return mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, zero) == 0 ? path : QString();
}
// The link is made beside the FIFO, as "odd-link" for "odd", and the link's path is the one
// returned: the load has to judge what the link leads to, not the link itself.
QString MakeLinkToFifo(const QString& path) {
    const QString link = path + QStringLiteral("-link");
    return !MakeFifo(path).isEmpty() && QFile::link(path, link) ? link : QString();
}
} // namespace

// Lets the function pointer travel as a column of test data and come back through QFETCH.
Q_DECLARE_METATYPE(MakeOdd)

class tst_Loading : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Owned by the harness: set in init, and not to be used once cleanup has reset the harness.
    frmMainForm* w = nullptr;

    void Type(const QString& text) { w->txtClientArea->SetText(text); }
    // Reads the recent-files entry from the settings store and not from the menu, so a test sees
    // what was written there. An entry that is not there compares equal to an empty string.
    QString Slot(int i) const {
        return harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                           Settings::MRUKey(i));
    }
    // What a user could notice of the open document. A load that is cancelled, declined or refused
    // must leave the five fields as they were, which one QCOMPARE of two snapshots checks.
    struct DocumentState {
        QString Text, Caption, Path;
        bool Named, Modified;
        friend bool operator==(const DocumentState&, const DocumentState&) = default;
    };
    DocumentState Current() const {
        return {w->txtClientArea->Text(), w->windowTitle(), w->document().FullPathToFile(),
                w->document().HasFileName(), w->document().IsModified()};
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Asked before the reset, since the scripted platform goes with the harness. An answer
        // left over means that an expected message or dialog was not shown.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void aLoadBindsTheDocumentToTheFile() {
        // The CR LF of the file becomes a single line feed in the text, and no line break is added
        // after "def", where the file has none.
        const QString path = harness->LoadFile(QStringLiteral("notes.txt"), "abc\r\ndef");
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("abc\ndef"));
        QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Tyloran"));
        QCOMPARE(w->document().FullPathToFile(), path);
        QVERIFY(w->document().HasFileName());
        QVERIFY(!w->document().IsModified());
        QCOMPARE(Slot(0), path);
        QVERIFY(w->mnuFind->isEnabled());
        QVERIFY(w->mnuFindReplace->isEnabled());
    }

    void anEmptyFileLoadsBoundAndUnmodified() {
        const QString path = harness->LoadFile(QStringLiteral("empty.txt"), QByteArray());
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QCOMPARE(w->document().FullPathToFile(), path);
        QVERIFY(w->document().HasFileName());
        QVERIFY(!w->document().IsModified());
    }

    // Either answer must empty the window; the rows differ in what is left on disk: "edited\n"
    // after Yes, "old\n" after No.
    void newEmptiesTheDocument_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves first") << int(Answer::Yes);
        QTest::newRow("no does not save") << int(Answer::No);
    }
    void newEmptiesTheDocument() {
        QFETCH(int, answer);
        const QString path = harness->LoadFile(QStringLiteral("doc.txt"), "old\n");
        Type(QStringLiteral("edited"));
        // Enabled by hand, so that finding it disabled later shows that New did it.
        w->mnuFindNext->setEnabled(true);
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), answer);
        w->mnuNew->trigger();
        // The text typed was "edited" without a line break. The save ends the last line, with a
        // bare line feed because that is what the loaded file used.
        QCOMPARE(ReadBytes(path),
                 answer == Answer::Yes ? QByteArray("edited\n") : QByteArray("old\n"));
        QCOMPARE(Current(), (DocumentState{QString(), QStringLiteral("Untitled - Tyloran"),
                                           QString(), false, false}));
        QVERIFY(!w->mnuFind->isEnabled());
        QVERIFY(!w->mnuFindNext->isEnabled());
        QVERIFY(!w->mnuFindReplace->isEnabled());
        // The next document is a new one: UTF-8 with CR LF.
        Type(QString::fromUtf16(u"caf\u00e9\nau lait"));
        // The emptied document has no path, so Save has to ask for one. The bytes then show that
        // nothing of the old file's format lingers: the é takes two bytes and both lines end in CR
        // LF, although doc.txt had line feeds.
        const QString saved = harness->PathOf(QStringLiteral("new.txt"));
        harness->Platform.ExpectFileDialog(saved);
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(saved), QByteArray("caf\xc3\xa9\r\nau lait\r\n"));
    }

    void anEarlierRefusalNoLongerStopsNew() {
        const QString path = harness->LoadFile(QStringLiteral("ro.txt"), "old\n");
        // The read-only file makes the save fail, which leaves the text modified. New must then
        // offer to save once more, and an answer of No must be enough to empty the window.
        QFile::setPermissions(path, QFile::ReadOwner);
        Type(QStringLiteral("edited"));
        harness->Platform.ExpectMessage(QStringLiteral("Error Saving File"), Answer::Ok);
        w->mnuSave->trigger();
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        w->mnuNew->trigger();
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QVERIFY(!w->document().HasFileName());
    }

    void cancellingOpenChangesNothing() {
        harness->LoadFile(QStringLiteral("doc.txt"), "text\n");
        const DocumentState before = Current();
        // An empty path is the dialog's way of saying that it was cancelled.
        harness->Platform.ExpectFileDialog(QString());
        w->mnuOpen->trigger();
        QCOMPARE(Current(), before);
    }

    void openAsksAgainAfterTheDialog() {
        const QString other = harness->WriteFile(QStringLiteral("other.txt"), "other\n");
        Type(QStringLiteral("unsaved"));
        // Scripted in the order in which Open asks: the offer to save, the dialog, then the offer
        // again, as the text is still unsaved when a file has been chosen. Both offers are
        // declined, so "unsaved" gives way to the other file.
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        harness->Platform.ExpectFileDialog(other);
        harness->Platform.ExpectMessage(QStringLiteral("Save File"), Answer::No);
        w->mnuOpen->trigger();
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("other\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("other.txt - Tyloran"));
    }

    // The two sides of the limit: 150000 bytes load without a question, one byte more brings it
    // up.
    void aFileLongerThan150000BytesAsksFirst_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("asks");
        QTest::newRow("150000") << 150000 << false;
        QTest::newRow("150001") << 150001 << true;
    }
    void aFileLongerThan150000BytesAsksFirst() {
        QFETCH(int, size);
        QFETCH(bool, asks);
        if (asks)
            harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        // Each 'x' is one byte and one character, so the length of the text must equal the size of
        // the file.
        harness->LoadFile(QStringLiteral("big.txt"), QByteArray(size, 'x'));
        QCOMPARE(w->txtClientArea->Text().size(), size);
        QCOMPARE(harness->Platform.Messages.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(harness->Platform.LastMessage().Text, LargeFileText);
            QCOMPARE(harness->Platform.LastMessage().Style, 52);
        }
    }

    void declinedLargeFileLeavesTheDocumentButRemembersTheFolder() {
        harness->LoadFile(QStringLiteral("doc.txt"), "text\n");
        const DocumentState before = Current();
        // The folder has to exist before WriteFile can put a file in it.
        QDir().mkdir(harness->PathOf(QStringLiteral("sub")));
        const QString big =
            harness->WriteFile(QStringLiteral("sub/big.txt"), QByteArray(150001, 'x'));
        harness->Platform.ExpectFileDialog(big);
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::No);
        // The file is chosen in the dialog before its size is questioned. By the time No is
        // answered the dialog's starting folder has moved to "sub", and it stays there though the
        // document does not change.
        w->mnuOpen->trigger();
        QCOMPARE(Current(), before);
        QCOMPARE(w->cdlMain.InitDir, harness->PathOf(QStringLiteral("sub")));
    }

    void aDeletedRecentFileIsReportedAndRemoved() {
        const QString a = harness->WriteFile(QStringLiteral("a.txt"), "a\n");
        const QString b = harness->WriteFile(QStringLiteral("b.txt"), "b\n");
        const QString c = harness->WriteFile(QStringLiteral("c.txt"), "c\n");
        // Entries are added at the end: with doc.txt loaded afterwards the list is a, b, c, doc,
        // and the menu item of index 1 stands for b.
        for (const QString& p : {a, b, c})
            w->AddToFileHistory(p);
        const QString doc = harness->LoadFile(QStringLiteral("doc.txt"), "mine\n");
        const DocumentState before = Current();
        QFile::remove(b);
        harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        w->mnuFiles[1]->trigger();
        QCOMPARE(harness->Platform.LastMessage().Text, NotFoundText);
        QCOMPARE(harness->Platform.LastMessage().Style, 48);
        QCOMPARE(Current(), before);
        // With b gone the later entries move up by one, to a, c, doc, and the fourth menu item
        // must hide because no entry is left for it.
        QCOMPARE(Slot(0), a);
        QCOMPARE(Slot(1), c);
        QCOMPARE(Slot(2), doc);
        QVERIFY(!w->mnuFiles[3]->isVisible());
        // Saving proves that the document is still bound to doc.txt and not to the file that
        // failed to open.
        Type(QStringLiteral("still mine"));
        w->mnuSave->trigger();
        QCOMPARE(ReadBytes(doc), QByteArray("still mine\n"));
    }

    void aMissingFileNotFromTheMenuRemovesNoEntry() {
        const QString a = harness->WriteFile(QStringLiteral("a.txt"), "a\n");
        w->AddToFileHistory(a);
        // A click that loaded its file leaves no index behind for later loads.
        w->mnuFiles[0]->trigger();
        QFile::remove(a);
        harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        // The same missing file, this time loaded directly: the message is shown, but the entry
        // stays, since removal belongs to a click on the menu item.
        w->LoadDocument(a, QStringLiteral("a.txt"));
        QCOMPARE(Slot(0), a);
    }

    void aRecentFileIsTitledByTheNameAfterItsLastSlash() {
        // A backslash is an ordinary character in a POSIX file name. Were it taken for a
        // separator, the title would read "b.txt".
        const QString path = harness->WriteFile(QStringLiteral("a\\b.txt"), "x\n");
        w->AddToFileHistory(path);
        w->mnuFiles[0]->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("a\\b.txt - Tyloran"));
        QCOMPARE(w->document().FullPathToFile(), path);
    }

    void loadingAStoredFileNeitherMovesNorRepeatsIt() {
        const QString a = harness->WriteFile(QStringLiteral("a.txt"), "a\n");
        const QString b = harness->WriteFile(QStringLiteral("b.txt"), "b\n");
        w->AddToFileHistory(a);
        w->AddToFileHistory(b);
        // Loaded in the reverse of the stored order, so that moving a file to the front or adding
        // it again would show in the slots.
        w->LoadDocument(b, QStringLiteral("b.txt"));
        w->LoadDocument(a, QStringLiteral("a.txt"));
        QCOMPARE(Slot(0), a);
        QCOMPARE(Slot(1), b);
        QCOMPARE(Slot(2), QString());
    }

    void aLineWithoutBlanksIsShownWrappedToItsEnd() {
        // The content has 200006 bytes, above the 150000 that load without a question.
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        const QByteArray line(200000, 'x');
        harness->LoadFile(QStringLiteral("blob.txt"), "short\n" + line);
        ClientTextArea* area = w->txtClientArea;
        QCOMPARE(area->Text(), QStringLiteral("short\n") + QString::fromLatin1(line));
        QVERIFY(!w->document().IsModified());
        w->show();
        // Positions on the screen are asked for below, so the window must really be shown first.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // An empty selection after the last character takes the view to the end of the text, and
        // repaint draws at once instead of waiting for the event loop.
        area->SetSelection(area->Buffer().Length(), area->Buffer().Length());
        area->viewport()->repaint();
        // The end of the line is laid out and shown, wrapped into rows of the window.
        const QRect last = area->CharacterRect(area->Buffer().Length() - 1);
        QVERIFY(last.isValid());
        QVERIFY(area->viewport()->rect().contains(last));
        w->mnuNew->trigger();
        QVERIFY(area->IsEmpty());
    }

    void somethingOtherThanAFileIsNeverRead_data() {
        QTest::addColumn<MakeOdd>("make");
        // The cast gives the value exactly the type that the column was declared with.
        QTest::newRow("folder") << MakeOdd(MakeFolder);
        QTest::newRow("FIFO") << MakeOdd(MakeFifo);
        QTest::newRow("socket") << MakeOdd(MakeSocket);
        QTest::newRow("device") << MakeOdd(MakeDevice);
        QTest::newRow("link to a FIFO") << MakeOdd(MakeLinkToFifo);
    }
    void somethingOtherThanAFileIsNeverRead() {
        QFETCH(MakeOdd, make);
        harness->LoadFile(QStringLiteral("doc.txt"), "mine\n");
        const DocumentState before = Current();
        const QString path = make(harness->PathOf(QStringLiteral("odd")));
        QVERIFY2(!path.isEmpty(), "it could not be made");
        // A FIFO opened for reading would wait for a writer for ever.
        w->LoadDocument(path, QStringLiteral("odd"));
        QCOMPARE(Current(), before);
        // The refusal is silent: neither an error nor the question about large files may appear.
        QVERIFY(harness->Platform.Messages.isEmpty());
    }

    // The memory a file's text will take is judged before it is decoded, and a file whose text
    // does not fit is refused as a lack of memory, however long it is.
    void aFileTooLargeToHoldFailsAndKeepsTheDocument_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("addressSpaceToSpare");
        // 400 MiB with 256 MiB to spare, then 2147483658 bytes, which is past what an int can
        // count, with 1 GiB to spare. Neither fits even at one byte a character.
        QTest::newRow("beyond the memory left") << (qint64(400) << 20) << (qint64(256) << 20);
        QTest::newRow("beyond 2 GiB and the memory left")
            << (qint64(1) << 31) + 10 << (qint64(1) << 30);
    }
    void aFileTooLargeToHoldFailsAndKeepsTheDocument() {
        QFETCH(qint64, size);
        QFETCH(qint64, addressSpaceToSpare);
        harness->LoadFile(QStringLiteral("doc.txt"), "mine\n");
        const DocumentState before = Current();
        const QString big = harness->PathOf(QStringLiteral("huge.txt"));
        MakeSparse(big, size);
        // Both files are far above 150000 bytes, so the question comes first. Only after its Yes
        // does the load reach the judgement of memory.
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), Answer::Ok);
        {
            // The limit lives in this block alone, so that the checks after it are not short of
            // memory themselves.
            const AddressSpaceLimit limit(addressSpaceToSpare);
            QVERIFY(limit.IsSet());
            w->LoadDocument(big, QStringLiteral("huge.txt"));
        }
        QCOMPARE(harness->Platform.LastMessage().Text, TooLargeText);
        QCOMPARE(harness->Platform.LastMessage().Style,
                 MessageStyle::OkOnly | MessageStyle::Exclamation);
        QCOMPARE(Current(), before);
    }

    // ASCII takes a byte a character, so that a file loads in not much more memory than its
    // own length: here in less than twice it.
    void aFileWhoseTextFitsLoadsUnderALimit() {
        // 150 MiB under a limit of 256 MiB. Held as UTF-16 the text would need 300 MiB and could
        // not load, so this fails if the text is ever widened on the way.
        const qint64 size = qint64(150) << 20;
        const QString path = harness->PathOf(QStringLiteral("large.txt"));
        MakeSparse(path, size);
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        {
            const AddressSpaceLimit limit(qint64(256) << 20);
            QVERIFY(limit.IsSet());
            w->LoadDocument(path, QStringLiteral("large.txt"));
        }
        QCOMPARE(w->document().FullPathToFile(), path);
        QCOMPARE(w->txtClientArea->Buffer().Length(), size);
        // The sparse file reads as zero bytes, which must arrive as characters and not end the
        // text early.
        QCOMPARE(w->txtClientArea->Buffer().At(size - 1), QChar(0));
    }

    // Nothing of the text's way limits it to what an int counts.
    void aFileBeyondTwoGibibytesLoads() {
        // 2147483658 characters, 11 more than the largest int.
        const qint64 size = (qint64(1) << 31) + 10;
        // Three times the size is about 6 GiB. With less available the test would measure the
        // machine and not the loading, so it is skipped.
        if (AvailableMemory() < 3 * size)
            QSKIP("too little memory for a text beyond 2 GiB");
        const QString path = harness->PathOf(QStringLiteral("huge.txt"));
        MakeSparse(path, size);
        {
            QFile file(path);
            // ReadWrite keeps the length, where WriteOnly would empty the file. Writing four bytes
            // at size - 4 ends exactly at the old end.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(size - 4));
            QVERIFY(file.write("end\n") == 4);
        }
        harness->Platform.ExpectMessage(QStringLiteral("Continue Opening"), Answer::Yes);
        w->LoadDocument(path, QStringLiteral("huge.txt"));
        QCOMPARE(w->document().FullPathToFile(), path);
        const TextBuffer& text = w->txtClientArea->Buffer();
        QCOMPARE(text.Length(), size);
        QCOMPARE(text.LineCount(), qsizetype(2));
        QCOMPARE(text.Text(size - 4, 4), QStringLiteral("end\n"));
        QCOMPARE(text.LineOf(size - 2), qsizetype(0));
        // A screen reader, which counts with int, reaches as far as that goes.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(w->txtClientArea);
        QVERIFY(reader && reader->textInterface());
        // The count stops at the largest int, 2147483647, and does not wrap round to a negative
        // number.
        QCOMPARE(reader->textInterface()->characterCount(), std::numeric_limits<int>::max());
        QFile::remove(path);
    }

    // What a text costs the text area follows its characters: many short lines take no more
    // than a few long ones of the same size.
    void manyShortLinesLoadWhereLongLinesOfTheSameSizeDo_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::newRow("line feeds") << QByteArray(150000, '\n') << true;
        QByteArray longLines;
        // Adds 1000 bytes at a time up to 149000. Like the 150000 line feeds of the other row,
        // this stays within the size that loads without a question.
        while (longLines.size() < 150000 - 1000)
            longLines += QByteArray(999, 'x') + '\n';
        QTest::newRow("lines of 1000 characters") << longLines << true;
    }
    void manyShortLinesLoadWhereLongLinesOfTheSameSizeDo() {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        harness->LoadFile(QStringLiteral("doc.txt"), "mine\n");
        const DocumentState before = Current();
        const QString path = harness->WriteFile(QStringLiteral("other.txt"), content);
        if (!loads)
            harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), Answer::Ok);
        {
            // 48 MiB shared among 150001 lines is about 335 bytes a line, so an object of that
            // size kept for every line would already use up the limit.
            const AddressSpaceLimit limit(qint64(48) << 20);
            QVERIFY(limit.IsSet());
            w->LoadDocument(path, QStringLiteral("other.txt"));
        }
        if (loads) {
            QCOMPARE(w->document().FullPathToFile(), path);
            QCOMPARE(w->txtClientArea->Text(), QString::fromLatin1(content));
        } else {
            QCOMPARE(harness->Platform.LastMessage().Text, TooLargeText);
            QCOMPARE(Current(), before);
        }
    }
};

QTEST_MAIN(tst_Loading)
#include "tst_Loading.moc"
