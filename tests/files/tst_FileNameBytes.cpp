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
const QByteArray ShownName = QByteArrayLiteral("caf\xef\xbf\xbd.txt");
} // namespace

// A file whose name is not valid UTF-8 is the file that opens, that Save writes and that the
// recent files open again; the file beside it that its name shows as is never touched.
class tst_FileNameBytes : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;

    QString PathOf(const QByteArray& name) const { return harness->PathOf(PathFromNative(name)); }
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
        QTest::addColumn<QString>("openedBy");
        QTest::newRow("command line") << "command line";
        QTest::newRow("drop") << "drop";
        QTest::newRow("load") << "load";
    }
    void theFileOpensSavesAndReopensFromTheRecentFiles() {
        QFETCH(QString, openedBy);
        frmMainForm* w = &harness->Create(openedBy != "command line");
        if (openedBy == "command line") {
            w->CommandLine = PathOf(StrayName);
            w->Form_Load();
        } else if (openedBy == "drop") {
            QMimeData data;
            data.setData(QStringLiteral("text/uri-list"),
                         "file://" + Native(StrayName).toPercentEncoding("/") + "\r\n");
            w->OpenDroppedFile(DroppedFile(data));
        } else {
            w->LoadDocument(PathOf(StrayName), PathFromNative(StrayName));
        }
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w->txtClientArea->Text(), QStringLiteral("stray\n"));
        QCOMPARE(NativePath(w->document().FullPathToFile()), Native(StrayName));
        QCOMPARE(w->windowTitle(), QStringLiteral("caf\uFFFD.txt - Tyloran"));
        if (openedBy != "load")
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
        QCOMPARE(w->NextHistorySlot, qint16(1));
        if (openedBy != "load")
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
        harness->Platform.ExpectMessage(QStringLiteral("File Changed"), Answer::No);
        w.mnuSave_Click();
        QVERIFY(harness->Platform.LastMessage().Text.startsWith(
            QStringLiteral("caf\uFFFD.txt has been changed by another program")));
        QCOMPARE(ReadBytes(PathOf(StrayName)), QByteArray("changed by another program\r\n"));
        QCOMPARE(ReadBytes(PathOf(ShownName)), QByteArray("beside it\r\n"));
    }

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

QTEST_MAIN(tst_FileNameBytes)
#include "tst_FileNameBytes.moc"
