/*
 * Follows one file whose name holds a byte that is not UTF-8 through opening, saving, reopening
 * and going missing. init() puts a second file beside it whose valid name looks the same on
 * screen, and gives the two different contents, so that the text in the window and the bytes on
 * disk tell which one was used. Paths are compared as native bytes, while titles, captions and
 * messages are expected to show the replacement character. The main test opens the file through
 * one of three helper methods, chosen by its data row.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "app/FileDrop.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Latin-1 for "café.txt", and the name that shows as, which is another file.
const QByteArray StrayName = QByteArrayLiteral("caf\xe9.txt");
// The bytes EF BF BD are U+FFFD in UTF-8, the character shown for a byte that cannot be decoded.
const QByteArray ShownName = QByteArrayLiteral("caf\xef\xbf\xbd.txt");
} // namespace

// Declared ahead because the alias below names a member of the class, and the class body already
// uses that alias.
class tst_FileNameBytes;
// A way of opening the file, giving the window it opened in.
using Open = frmMainForm* (tst_FileNameBytes::*)();
// Lets a test data column hold the member pointer; it has to stand at namespace scope, before
// addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(Open)

// A file whose name is not valid UTF-8 is the file that opens, that Save writes and that the
// recent files open again; the file beside it that its name shows as is never touched.
class tst_FileNameBytes : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;

    QString PathOf(const QByteArray& name) const { return harness->PathOf(PathFromNative(name)); }
    // The raw bytes, for POSIX calls such as unlink() and for comparing paths that would look
    // alike as text.
    QByteArray Native(const QByteArray& name) const { return NativePath(PathOf(name)); }
    QString Slot(int i) const {
        return harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                           Settings::MRUKey(i));
    }
    // Starts again as the next run would, on what the settings file holds.
    frmMainForm& Restart() {
        harness->ReopenStore();
        return harness->Create();
    }

    // The ways a file comes to open, each giving the window that opened it.
    frmMainForm* OpenFromCommandLine() {
        frmMainForm* w = &harness->Create(false);
        // Set before Form_Load(), which opens the file named here.
        w->CommandLine = PathOf(StrayName);
        w->Form_Load();
        return w;
    }
    frmMainForm* OpenDropped() {
        frmMainForm* w = &harness->Create();
        QMimeData data;
        // The name's bytes are percent-encoded one by one, so 0xE9 travels as %E9 and not as the
        // UTF-8 for a letter. The slashes are left alone to keep the URL's path in parts.
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + Native(StrayName).toPercentEncoding("/") + "\r\n");
        w->OpenDroppedFile(DroppedFile(data));
        return w;
    }
    frmMainForm* OpenByLoad() {
        frmMainForm* w = &harness->Create();
        w->LoadDocument(PathOf(StrayName), PathFromNative(StrayName));
        return w;
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        QVERIFY(WriteBytes(PathOf(StrayName), "stray\r\n"));
        QVERIFY(WriteBytes(PathOf(ShownName), "beside it\r\n"));
    }
    void cleanup() {
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void theFileOpensSavesAndReopensFromTheRecentFiles_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<bool>("remembersFolder");
        // The folder is checked only for the rows marked true; a direct LoadDocument() makes no
        // claim about it.
        QTest::newRow("command line") << &tst_FileNameBytes::OpenFromCommandLine << true;
        QTest::newRow("drop") << &tst_FileNameBytes::OpenDropped << true;
        QTest::newRow("load") << &tst_FileNameBytes::OpenByLoad << false;
    }
    void theFileOpensSavesAndReopensFromTheRecentFiles() {
        QFETCH(Open, open);
        QFETCH(bool, remembersFolder);
        frmMainForm* w = (this->*open)();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("stray\n"));
        // The title would be the same for either file, so the bytes of the path have to decide.
        QCOMPARE(NativePath(w->document().FullPathToFile()), Native(StrayName));
        QCOMPARE(w->windowTitle(), QStringLiteral("caf\uFFFD.txt - Tyloran"));
        if (remembersFolder)
            QCOMPARE(NativePath(w->cdlMain.InitDir), NativePath(harness->Folder.path()));

        w->txtClientArea->SetText(QStringLiteral("edited\nstray\n"));
        w->mnuSave_Click();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QVERIFY(!w->document().IsModified());
        QCOMPARE(ReadBytes(PathOf(StrayName)), QByteArray("edited\r\nstray\r\n"));
        QCOMPARE(ReadBytes(PathOf(ShownName)), QByteArray("beside it\r\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("caf\uFFFD.txt - Tyloran"));

        w = &Restart();
        QVERIFY(w->mnuFiles[0]->isVisible());
        QVERIFY(w->mnuFiles[0]->text().endsWith(QStringLiteral("caf\uFFFD.txt")));
        w->mnuFiles[0]->trigger();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("edited\nstray\n"));
        QCOMPARE(NativePath(w->document().FullPathToFile()), Native(StrayName));
        QCOMPARE(w->windowTitle(), QStringLiteral("caf\uFFFD.txt - Tyloran"));
        // The path was listed already: the next new one goes after it.
        w->AddToFileHistory(QStringLiteral("/new.txt"));
        // Had reopening listed the file a second time, for instance under its shown name, that
        // entry would be in slot 1 and /new.txt would come later.
        QCOMPARE(w->mnuFiles[1]->text(), QStringLiteral("&2 /new.txt"));
        if (remembersFolder)
            QCOMPARE(NativePath(w->cdlMain.InitDir), NativePath(harness->Folder.path()));
    }

    void aRelativeCommandLineIsTakenFromACurrentFolderThatIsNotUtf8() {
        const QByteArray folder = Native("d\xe9");
        const QByteArray shownFolder = Native("d\xef\xbf\xbd");
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(::mkdir(shownFolder.constData(), 0755) == 0);
        const QByteArray inside = folder + "/" + StrayName;
        QVERIFY(WriteBytes(PathFromNative(inside), "inside\r\n"));
        const QByteArray besideIt = shownFolder + "/" + StrayName;
        QVERIFY(WriteBytes(PathFromNative(besideIt), "the other folder\r\n"));
        const QString kept = QDir::currentPath();
        QVERIFY(::chdir(folder.constData()) == 0);
        frmMainForm& w = harness->Create(false);
        w.CommandLine = PathFromNative(StrayName);
        w.Form_Load();
        // The current folder belongs to the whole process. It is put back before the first check
        // that follows, because a failed check returns from the test at once and would leave later
        // tests in the wrong folder.
        QVERIFY(QDir::setCurrent(kept));
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.txtClientArea->Text(), QStringLiteral("inside\n"));
        QCOMPARE(NativePath(w.document().FullPathToFile()), inside);
        QCOMPARE(NativePath(w.cdlMain.InitDir), folder);
    }

    void aMessageNamesTheFileWithTheReplacementCharacter() {
        frmMainForm& w = harness->Create();
        w.LoadDocument(PathOf(StrayName), PathFromNative(StrayName));
        QVERIFY(WriteBytes(PathOf(StrayName), "changed by another program\r\n"));
        w.txtClientArea->SetText(QStringLiteral("edited\n"));
        // No refuses the save, so the other program's text has to stay on disk and the edit stays
        // out of it.
        harness->Platform.ExpectMessage(QStringLiteral("File Changed"), Answer::No);
        w.mnuSave_Click();
        QVERIFY(harness->Platform.LastMessage().Text.startsWith(
            QStringLiteral("caf\uFFFD.txt has been changed by another program")));
        QCOMPARE(ReadBytes(PathOf(StrayName)), QByteArray("changed by another program\r\n"));
        QCOMPARE(ReadBytes(PathOf(ShownName)), QByteArray("beside it\r\n"));
    }

    // The file with the shown name still exists, so opening it by mistake would give a title and
    // text instead of the error. The failed path must not enter the recent files either.
    void aMissingFileIsNotFoundThoughTheFileItShowsAsIsThere() {
        QVERIFY(::unlink(Native(StrayName).constData()) == 0);
        harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        frmMainForm& w = harness->Create(false);
        w.CommandLine = PathOf(StrayName);
        w.Form_Load();
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QVERIFY(w.txtClientArea->Text().isEmpty());
        QVERIFY(!w.document().HasFileName());
        QCOMPARE(Slot(0), QString());
    }

    void aRecentFileGoneIsRemovedThoughTheFileItShowsAsIsThere() {
        frmMainForm* w = &harness->Create();
        w->LoadDocument(PathOf(StrayName), PathFromNative(StrayName));
        // New lets go of the loaded file, so that HasFileName() being false at the end shows that
        // the recent item opened nothing.
        w->mnuNew_Click();
        QVERIFY(::unlink(Native(StrayName).constData()) == 0);
        harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        w->mnuFiles[0]->trigger();
        QVERIFY(!w->document().HasFileName());
        QCOMPARE(Slot(0), QString());
        QVERIFY(!w->mnuFiles[0]->isVisible());
        QCOMPARE(ReadBytes(PathOf(ShownName)), QByteArray("beside it\r\n"));
    }
};

// Defines main(), so this test is a program of its own. The .moc file is included because a class
// with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(tst_FileNameBytes)
#include "tst_FileNameBytes.moc"
