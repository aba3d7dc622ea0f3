/*
 * Sends made-up drag events to the main window and checks which file, if any, is opened from them.
 * Most tests go through Drop, which plays the enter, move and drop of a file manager and then runs
 * the queued open, so the window's text, title, path and settings can be checked right after it
 * returns. The later tests also call DroppedFile directly, to pin down how a list of addresses
 * becomes one path, down to its bytes. Files live in the harness's own folder, except for the
 * addresses that are only decoded and never opened.
 */
#include "AddressSpaceLimit.h"
#include "MainWindowHarness.h"
#include "TextMadeOnRequest.h"
#include "app/ClientTextArea.h"
#include "app/FileDrop.h"
#include "platform/BusyCursor.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "settings/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {
constexpr Qt::DropActions FileManagerActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Returned by pointer because QMimeData can't be copied. The events only borrow it, so it has to
// outlive the call to Drop; a temporary passed as an argument does, since it lives to the end of
// the full expression.
std::unique_ptr<QMimeData> UriList(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}
} // namespace

// A file dropped from a file manager opens as Open opens the file chosen in its dialog.
class tst_FileDrop : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Belongs to the current harness's window and is set afresh by init, so no test may carry it
    // over to the next.
    frmMainForm* w = nullptr;

    FakePlatform& Platform() { return harness->Platform; }
    // Any name other than "text area" means the menu bar. Drag events for a scrolling area arrive
    // at its viewport, so that is what stands for the text area.
    QWidget* Target(const QString& name) const {
        return name == QLatin1String("text area") ? w->txtClientArea->viewport()
                                                  : static_cast<QWidget*>(w->menuBar());
    }
    // Drags the data over the widget and drops it there, as a file manager does, then lets the
    // open that the drop leaves queued run. The action the drop was taken with, or
    // IgnoreAction when it was refused.
    static Qt::DropAction Drop(QWidget* target, const QMimeData& data,
                               Qt::DropActions actions = FileManagerActions) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        Qt::DropAction taken = Qt::IgnoreAction;
        // As in a real drag, a widget that refuses the enter gets neither the move nor the drop,
        // and the result stays IgnoreAction.
        if (enter.isAccepted()) {
            QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            // Both have to be accepted, as a drop that follows a refused move would not be
            // delivered in a real drag.
            if (move.isAccepted() && drop.isAccepted())
                taken = drop.dropAction();
        }
        // Runs after a refusal as well, so an open queued by mistake would show in the checks that
        // follow.
        QCoreApplication::processEvents();
        return taken;
    }
    // Reads the newest recent file from the settings store and not from the menu, so it shows what
    // was really saved.
    QString Slot0() const {
        return harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                           Settings::MRUKey(0));
    }
    QString RememberedFolder() const {
        return harness->Store->ReadSetting(Settings::Application, Settings::FolderName,
                                           Settings::Folder);
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        QVERIFY2(Platform().ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void aDroppedFileOpensAsOpenDoes_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("onto the text area") << "text area";
        QTest::newRow("onto the menu bar") << "menu bar";
    }
    void aDroppedFileOpensAsOpenDoes() {
        QFETCH(QString, target);
        // The subfolder has to exist before WriteFile puts a file in it. It also makes the
        // remembered folder differ from the harness's own, so the folder checks can't pass by
        // chance.
        QVERIFY(QDir().mkdir(harness->PathOf("sub")));
        const QString path = harness->WriteFile("sub/notes.txt", "dropped\r\ntext");
        const auto data = UriList({QUrl::fromLocalFile(path)});
        // All three actions are offered here, and copying is the one that must be taken.
        QCOMPARE(Drop(Target(target), *data), Qt::CopyAction);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("dropped\ntext"));
        QCOMPARE(w->windowTitle(), QStringLiteral("notes.txt - Tyloran"));
        QCOMPARE(w->document().FullPathToFile(), path);
        QVERIFY(w->document().HasFileName());
        QVERIFY(!w->document().IsModified());
        QCOMPARE(Slot0(), path);
        QCOMPARE(RememberedFolder(), harness->PathOf("sub"));
        QCOMPARE(w->cdlMain.InitDir, harness->PathOf("sub"));
        QVERIFY(Platform().Messages.isEmpty());
    }

    void unsavedChangesAreOfferedForSavingFirst() {
        const QString path = harness->WriteFile("notes.txt", "dropped");
        // Setting the text is enough to make the document count as unsaved; the two questions
        // below depend on it.
        w->txtClientArea->SetText("unsaved");
        // Asked before the open and again by the load, as Open asks.
        Platform().ExpectMessage("Save File", Answer::No);
        Platform().ExpectMessage("Save File", Answer::No);
        QCOMPARE(Drop(Target("text area"), *UriList({QUrl::fromLocalFile(path)})), Qt::CopyAction);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("dropped"));
        QCOMPARE(Platform().Messages.size(), 2);
    }

    void aSaveThatDidNotHappenStopsTheOpen() {
        QVERIFY(QDir().mkdir(harness->PathOf("sub")));
        const QString path = harness->WriteFile("sub/notes.txt", "dropped");
        w->txtClientArea->SetText("unsaved");
        // The text has no file name yet, so answering Yes leads on to a file dialog. When that
        // gives no file to save to, the open must be dropped, leaving the text, the path and the
        // remembered folder as they were.
        Platform().ExpectMessage("Save File", Answer::Yes);
        Platform().ExpectFileDialog(QString());
        Drop(Target("text area"), *UriList({QUrl::fromLocalFile(path)}));
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("unsaved"));
        QVERIFY(w->document().FullPathToFile().isEmpty());
        QVERIFY(RememberedFolder().isEmpty());
    }

    void aMissingFileIsReportedAndNoRecentFileIsRemoved() {
        const QString kept = harness->WriteFile("kept.txt", "kept");
        // Puts kept.txt into the first recent slot, so that the failed open has an entry it could
        // wrongly remove.
        w->LoadDocument(kept, "kept.txt");
        Platform().ExpectMessage("File Open Error", Answer::Ok);
        // The path is passed on although no such file exists; the failure is reported by the open,
        // not by refusing the drop.
        Drop(Target("text area"), *UriList({QUrl::fromLocalFile(harness->PathOf("gone.txt"))}));
        QCOMPARE(w->document().FullPathToFile(), kept);
        QCOMPARE(Slot0(), kept);
    }

    // The rows are built before init has made a harness, so they can't hold real paths. "file:" is
    // this test's own mark for a name inside the harness's folder, not a complete address.
    void ofSeveralAddressesTheFirstLocalFileOpens_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("opened");
        QTest::newRow("two files") << QStringList{"file:a.txt", "file:b.txt"} << "a.txt";
        QTest::newRow("a web address first")
            << QStringList{"https://example.org/c.txt", "file:b.txt"} << "b.txt";
        QTest::newRow("a folder first") << QStringList{"file:sub", "file:b.txt"} << "b.txt";
    }
    void ofSeveralAddressesTheFirstLocalFileOpens() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, opened);
        QVERIFY(QDir().mkdir(harness->PathOf("sub")));
        harness->WriteFile("a.txt", "a");
        harness->WriteFile("b.txt", "b");
        QList<QUrl> urls;
        // mid(5) cuts off the five characters of "file:", so "file:b.txt" becomes the path of
        // b.txt in the harness's folder; other addresses are used as they are.
        for (const QString& address : addresses)
            urls.append(address.startsWith("file:")
                            ? QUrl::fromLocalFile(harness->PathOf(address.mid(5)))
                            : QUrl(address));
        QCOMPARE(Drop(Target("menu bar"), *UriList(urls)), Qt::CopyAction);
        QCOMPARE(w->document().FullPathToFile(), harness->PathOf(opened));
    }

    void aDropWithoutAFileOpensNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("a web address") << "https://example.org/notes.txt";
        QTest::newRow("a folder") << "folder";
    }
    void aDropWithoutAFileOpensNothing() {
        QFETCH(QString, address);
        QVERIFY(QDir().mkdir(harness->PathOf("folder")));
        // "folder" stands for the directory just made, whose path isn't known when the rows are
        // built.
        const QUrl url =
            address == "folder" ? QUrl::fromLocalFile(harness->PathOf("folder")) : QUrl(address);
        // Refused outright, so the program the drag came from learns that nothing was taken.
        QCOMPARE(Drop(Target("menu bar"), *UriList({url})), Qt::IgnoreAction);
        QVERIFY(w->document().FullPathToFile().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Untitled - Tyloran"));
    }

    void textDroppedOntoTheTextAreaIsInserted() {
        QMimeData text;
        text.setText("hello");
        // Plain text is left to the text area's usual handling; which action it picks is not fixed
        // here, only that it takes the drop.
        QVERIFY(Drop(Target("text area"), text) != Qt::IgnoreAction);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("hello"));
        QVERIFY(w->document().FullPathToFile().isEmpty());
    }

    void aFileIsNeverTakenByMoving() {
        const QString path = harness->WriteFile("notes.txt", "dropped");
        const auto data = UriList({QUrl::fromLocalFile(path)});
        // After a move the source of a drag may delete its original, which would destroy the file
        // just opened. With only a move on offer the drop is therefore refused, and with a link
        // offered as well the link is taken.
        QCOMPARE(Drop(Target("text area"), *data, Qt::MoveAction), Qt::IgnoreAction);
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QCOMPARE(Drop(Target("text area"), *data, Qt::MoveAction | Qt::LinkAction), Qt::LinkAction);
        QCOMPARE(w->document().FullPathToFile(), path);
    }

    void aDropDuringLongWorkIsRefused() {
        const QString path = harness->WriteFile("notes.txt", "dropped");
        {
            // The braces keep this object alive through the whole of Drop, its queued events
            // included, and end it before the checks.
            BusyCursor busy;
            QCOMPARE(Drop(Target("text area"), *UriList({QUrl::fromLocalFile(path)})),
                     Qt::IgnoreAction);
        }
        QVERIFY(w->txtClientArea->Text().isEmpty());
        QVERIFY(w->document().FullPathToFile().isEmpty());
    }

    // Another program's list of addresses can be too large to read: the drop says so.
    void aDropWhoseAddressesAreTooLargeToReadIsReported() {
        w->txtClientArea->SetText(QStringLiteral("kept"));
        // 100000000 characters need more than the 67108864 bytes (64 << 20) named in the limit
        // below, even at one byte each. The object is built before the limit is set, so that only
        // reading the addresses meets it.
        const TextMadeOnRequest addresses(100000000, u'x', QStringLiteral("text/uri-list"));
        Platform().ExpectMessage(QStringLiteral("Out Of Memory"), 1);
        {
            const AddressSpaceLimit limit(qint64(64) << 20);
            // Without a limit in force the addresses might be read after all, so the test stops
            // here instead of checking the wrong case.
            QVERIFY(limit.IsSet());
            // The drop is still taken with CopyAction, since the failure is reported by a message
            // and not by a refusal.
            QCOMPARE(Drop(Target("text area"), addresses), Qt::CopyAction);
        }
        // The limit is lifted by now, and the message may come later than the events that Drop has
        // run, so this waits for it.
        QTRY_VERIFY(Platform().ScriptDone());
        QCOMPARE(Platform().LastMessage().Style, 48);
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("kept"));
        QVERIFY(w->document().FullPathToFile().isEmpty());
    }

    // Each row pairs a raw uri-list with the exact bytes of the path. %E9 must come back as the
    // single byte E9, which is not valid UTF-8, while an encoded U+FFFD must stay those three
    // bytes and not be taken for a failed decoding. In the literals a hex escape runs on over any
    // hex digits after it, so the character that follows must not be one.
    void aFileAddressGivesThePathsOwnBytes_data() {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("a byte that is not utf-8")
            << QByteArray("file:///tmp/caf%E9.txt\r\n") << QByteArray("/tmp/caf\xe9.txt");
        QTest::newRow("such a byte in a folder")
            << QByteArray("file:///tmp/d%FF/a%20b.txt\r\n") << QByteArray("/tmp/d\xff/a b.txt");
        QTest::newRow("encoded utf-8")
            << QByteArray("file:///tmp/caf%C3%A9.txt\r\n") << QByteArray("/tmp/caf\xc3\xa9.txt");
        QTest::newRow("unencoded utf-8")
            << QByteArray("file:///tmp/caf\xc3\xa9.txt\r\n") << QByteArray("/tmp/caf\xc3\xa9.txt");
        QTest::newRow("encoded replacement character")
            << QByteArray("file:///tmp/caf%EF%BF%BD.txt\r\n")
            << QByteArray("/tmp/caf\xef\xbf\xbd.txt");
        QTest::newRow("this machine by name")
            << QByteArray("file://localhost/tmp/a.txt\r\n") << QByteArray("/tmp/a.txt");
        // Lines that begin with # are comments in a uri-list and have to be passed over.
        QTest::newRow("a comment line first")
            << QByteArray("# from a file manager\r\nfile:///tmp/%E9\r\n")
            << QByteArray("/tmp/\xe9");
    }
    void aFileAddressGivesThePathsOwnBytes() {
        QFETCH(QByteArray, uriList);
        QFETCH(QByteArray, path);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        // Going back through NativePath compares bytes, not displayed text, so a byte lost in
        // decoding can't hide behind a replacement character. None of these files has to exist.
        QCOMPARE(NativePath(DroppedFile(data)), path);
    }

    void aDroppedFolderWhoseNameIsNotUtf8IsNotTakenForTheFileItShowsAs() {
        const QString stray = harness->PathOf(PathFromNative("caf\xe9"));
        const QString shown = harness->PathOf(QStringLiteral("caf\uFFFD"));
        // A folder of that name would not be opened; its U+FFFD twin is a file.
        QVERIFY(::mkdir(NativePath(stray).constData(), 0755) == 0);
        QVERIFY(WriteBytes(shown, "the other file"));
        // The slashes are kept because they separate the folders; the stray byte becomes %E9.
        const QByteArray address = "file://" + NativePath(stray).toPercentEncoding("/") + "\r\n";
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), address);
        // Decoding %E9 to U+FFFD would lead to the twin, which is a plain file, and would open the
        // wrong one. Nothing may come back, because the address names a folder.
        QCOMPARE(DroppedFile(data), QString());
        QCOMPARE(Drop(Target("menu bar"), data), Qt::IgnoreAction);
        QVERIFY(w->document().FullPathToFile().isEmpty());
    }

    void theDroppedFileIsTheFirstLocalFileThatIsNoFolder_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QList<QUrl>{} << "";
        QTest::newRow("root folder") << QList<QUrl>{QUrl("file:///")} << "";
        QTest::newRow("web") << QList<QUrl>{QUrl("https://example.org/a.txt")} << "";
        // Only folders are ruled out, so a missing file still gives its path and the open can
        // report it.
        QTest::newRow("missing file")
            << QList<QUrl>{QUrl("file:///no/such/a b.txt")} << "/no/such/a b.txt";
        // %20 becomes a blank and %23 a #, which written unescaped would begin a fragment and cut
        // the path short.
        QTest::newRow("escaped") << QList<QUrl>{QUrl("file:///tmp/a%20b%23.txt")}
                                 << "/tmp/a b#.txt";
    }
    void theDroppedFileIsTheFirstLocalFileThatIsNoFolder() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, file);
        QCOMPARE(DroppedFile(*UriList(urls)), file);
        // Text that merely looks like an address carries no list of addresses, so it must be left
        // for insertion as text.
        QMimeData text;
        text.setText("file:///tmp/a.txt");
        QCOMPARE(DroppedFile(text), QString());
    }
};

QTEST_MAIN(tst_FileDrop)
#include "tst_FileDrop.moc"
