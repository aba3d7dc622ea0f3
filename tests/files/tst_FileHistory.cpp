/*
 * Checks how the main window keeps its recent files and last folder in the settings file, and how
 * the File menu and the dialogs' start folder follow them. A test acts on a window made by
 * MainWindowHarness, or on the history code directly, then compares the stored values and the
 * visible menu items. A second window, or a plain write to the file, can change the settings
 * behind the first window's back. Answers to message boxes and file dialogs are scripted before
 * the action that asks for them, and one left unused fails the test in cleanup().
 */
#include "MainWindowHarness.h"
#include "files/DocumentPaths.h"
#include "files/HistorySlots.h"
#include "files/RecentFiles.h"
#include "files/StoredPath.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// A second editor on the same settings file.
struct SecondEditor {
    // Has a store of its own but shares the harness's platform, so answers scripted there serve
    // this window too.
    explicit SecondEditor(MainWindowHarness& harness)
        : Store(harness.SettingsFile()), Window(Store, harness.Platform) {
        Window.Form_Load();
    }
    // Declared before Window because Window is built on it; members are destroyed in reverse, so
    // the store also outlives the window.
    SettingsStore Store;
    frmMainForm Window;
};

// Qt Test runs the private slots as tests. One ending in _data fills a table for the slot of the
// same name, which then runs once per row, with init() and cleanup() around each.
class tst_FileHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;

    // Reads the store, not the menu. A caller passes its own absent value to tell a missing key
    // from one that holds an empty string; with the default the two look alike.
    QString Slot(int i, const QString& absent = QString()) const {
        return harness->Store->ReadSetting(Settings::Application, Settings::MRUFiles,
                                           Settings::MRUKey(i), absent);
    }
    void Store(int i, const QString& path) {
        harness->Store->WriteSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(i),
                                     path);
    }
    QString Folder() const {
        return harness->Store->ReadSetting(Settings::Application, Settings::FolderName,
                                           Settings::Folder);
    }
    // Starts again as the next run would, on what the settings file holds.
    void Restart() {
        harness->ReopenStore();
        w = &harness->Create();
    }
    // A slot without a key gives an empty string, so positions are kept: a path in slot 1 alone
    // gives "", "/b", "", "".
    QStringList Slots() const {
        QStringList slots;
        for (int i = 0; i < HistorySlots; ++i)
            slots << Slot(i);
        return slots;
    }
    // Writes the settings file as another program would, later than anything before.
    void WriteAsAnotherProgram(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(harness->SettingsFile()).path());
        QFile file(harness->SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Ten seconds ahead keeps this write apart from one made a moment earlier, which could
        // carry the same time on a file system with coarse time stamps. Qt needs the file to be
        // open for this call.
        file.setFileTime(QDateTime::currentDateTime().addSecs(10),
                         QFileDevice::FileModificationTime);
    }
    // Where the next new path goes: adds one and finds its slot.
    int NextSlot() {
        // The probe stays in the list and uses up the slot, so tests call this last. A second call
        // would find the probe already stored and give the same slot again.
        const QString probe = QStringLiteral("/next-new-path");
        w->AddToFileHistory(probe);
        return int(Slots().indexOf(probe));
    }
    // The captions of the visible recent-files items, in menu order.
    QStringList Shown(const frmMainForm* window = nullptr) const {
        QStringList captions;
        for (QAction* item : (window ? window : w)->mnuFiles)
            if (item->isVisible())
                captions << item->text();
        return captions;
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Has to come before reset(), which takes the platform and its script away. It catches a
        // question that was expected but not asked, which the test body might not notice.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void anEmptyStoreShowsNoItemsAndOpensInTheProgramFolder() {
        QVERIFY(Shown().isEmpty());
        QVERIFY(!w->sep5->isVisible());
        QCOMPARE(w->cdlMain.InitDir, harness->Platform.ProgramFolderPath);
        QCOMPARE(NextSlot(), 0);
    }

    void theInitialFolderIsTheRememberedOne() {
        harness->Store->WriteSetting(Settings::Application, Settings::FolderName, Settings::Folder,
                                     QStringLiteral("/srv/notes"));
        w->SetInitialFolder();
        QCOMPARE(w->cdlMain.InitDir, QStringLiteral("/srv/notes"));
    }

    // The number is the slot plus one, and the ampersand makes it the item's shortcut key in Qt. A
    // path of more than 30 characters is cut: the 31 of the third row become the first 15, then
    // "... ", then the last 15, which here begin at a slash.
    void aCaptionShowsThePathWholeUpTo30Characters_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        const QString thirty = QStringLiteral("/home/user/notes/abcdefghi.txt");
        QVERIFY(thirty.size() == 30);
        QTest::newRow("short") << 0 << "/a.txt"
                               << "&1 /a.txt";
        QTest::newRow("30 characters") << 3 << thirty << QStringLiteral("&4 ") + thirty;
        QTest::newRow("31 characters")
            << 1 << thirty + QLatin1Char('x') << "&2 /home/user/note... /abcdefghi.txtx";
        QTest::newRow("backslash is a character") << 2 << "/x/a\\b.txt"
                                                  << "&3 /x/a\\b.txt";
        // PathFromNative() keeps the byte 0xE9 in a form that NativePath() can turn back, while
        // the caption shows U+FFFD in its place. In the next row such a byte counts as one
        // character, so that path has 31 and is cut.
        QTest::newRow("a byte that is not utf-8")
            << 0 << PathFromNative("/x/caf\xe9.txt") << QStringLiteral("&1 /x/caf\uFFFD.txt");
        QTest::newRow("31 characters, one a byte that is not utf-8")
            << 1 << PathFromNative("/home/user/notes/abcdefghi.txt\xff")
            << QStringLiteral("&2 /home/user/note... /abcdefghi.txt\uFFFD");
    }
    void aCaptionShowsThePathWholeUpTo30Characters() {
        QFETCH(int, slot);
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(RecentFileCaption(slot, path), caption);
        for (int i = 0; i <= slot; ++i)
            Store(i, i == slot ? path : QStringLiteral("/other%1").arg(i));
        w->RefreshFileHistoryMenu();
        QCOMPARE(w->mnuFiles[slot]->text(), caption);
        QVERIFY(w->mnuFiles[slot]->isVisible());
        QVERIFY(w->sep5->isVisible());
    }

    void aPathThatIsNotUtf8ComesBackFromTheSettingsFile() {
        const QString path = PathFromNative("/docs/caf\xe9.txt");
        const QString folder = PathFromNative("/docs/d\xe9");
        w->AddToFileHistory(path);
        w->RememberFolder(folder);
        QCOMPARE(NativePath(w->cdlMain.InitDir), NativePath(folder));
        Restart();

        QCOMPARE(NativePath(PathFromStoredForm(Slot(0))), QByteArray("/docs/caf\xe9.txt"));
        QCOMPARE(Shown(), QStringList({QStringLiteral("&1 /docs/caf\uFFFD.txt")}));
        QCOMPARE(NativePath(w->cdlMain.InitDir), QByteArray("/docs/d\xe9"));
        // Still the same path, and the file it shows as is another one.
        w->AddToFileHistory(path);
        // Here U+FFFD is a real character of a valid name. Adding the first path again took no
        // slot, so this one goes to slot 1. The two captions then differ only in their number,
        // which shows that paths are compared by what they hold and not by how they look.
        w->AddToFileHistory(QStringLiteral("/docs/caf\uFFFD.txt"));
        QCOMPARE(Slot(1), QStringLiteral("/docs/caf\uFFFD.txt"));
        QCOMPARE(Shown(), QStringList({QStringLiteral("&1 /docs/caf\uFFFD.txt"),
                                       QStringLiteral("&2 /docs/caf\uFFFD.txt")}));
    }

    void aSettingsFileOfOrdinaryPathsReadsAsBefore() {
        harness->Destroy();
        const QString file = harness->SettingsFile();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(WriteBytes(file, "[FolderName]\nFolder=/home/ann/caf\xc3\xa9\n"
                                 "[MRUFiles]\nMRU0=/home/ann/a b.txt\n"
                                 "MRU1=/home/ann/caf\xc3\xa9/n\xc3\xb6tes.txt\n"));
        Restart();
        QCOMPARE(Shown(), QStringList({QStringLiteral("&1 /home/ann/a b.txt"),
                                       QStringLiteral("&2 /home/ann/caf\u00e9/n\u00f6tes.txt")}));
        QCOMPARE(w->cdlMain.InitDir, QStringLiteral("/home/ann/caf\u00e9"));
        // Already stored as MRU1, so it takes no slot and the next path goes to MRU2. The check on
        // the file's bytes shows that an ordinary path is written as plain text.
        w->AddToFileHistory(QStringLiteral("/home/ann/caf\u00e9/n\u00f6tes.txt"));
        w->AddToFileHistory(QStringLiteral("/home/ann/b.txt"));
        QVERIFY(ReadBytes(harness->SettingsFile()).contains("\nMRU2=/home/ann/b.txt\n"));
    }

    // Slots are filled in turn and paths are not shifted: /f1 to /f4 take slots 0 to 3, then /f5
    // wraps round to slot 0 and replaces /f1. The turn goes on at slot 1.
    void theFifthNewPathOverwritesSlotZero() {
        for (int i = 1; i <= 5; ++i)
            w->AddToFileHistory(QStringLiteral("/f%1").arg(i));
        QCOMPARE(Shown(), QStringList({"&1 /f5", "&2 /f2", "&3 /f3", "&4 /f4"}));
        QCOMPARE(NextSlot(), 1);
    }

    void aPathIsComparedExactlyAndCaseSensitively() {
        w->AddToFileHistory(QStringLiteral("/x/a.txt"));
        w->AddToFileHistory(QStringLiteral("/x/A.txt"));
        QCOMPARE(Shown(), QStringList({"&1 /x/a.txt", "&2 /x/A.txt"}));
        // A stored path is neither written again nor refreshed.
        w->mnuFiles[0]->setText(QStringLiteral("marker"));
        // If this call refreshed the menu, the marker would give way to "&1 /x/a.txt".
        w->AddToFileHistory(QStringLiteral("/x/a.txt"));
        QCOMPARE(w->mnuFiles[0]->text(), QStringLiteral("marker"));
        QCOMPARE(Slot(2), QString());
        QCOMPARE(NextSlot(), 2);
    }

    void withFourStoredPathsTheNextReplacesSlotZero() {
        // A full list has no empty slot to find after a restart, so the turn begins at 0 and goes
        // on to 1.
        for (int i = 0; i < 4; ++i)
            Store(i, QStringLiteral("/s%1").arg(i));
        Restart();
        w->AddToFileHistory(QStringLiteral("/new"));
        QCOMPARE(Slot(0), QStringLiteral("/new"));
        QCOMPARE(Slot(1), QStringLiteral("/s1"));
        QCOMPARE(NextSlot(), 1);
    }

    void theScanFindsTheFirstEmptyOfFiveKeys_data() {
        QTest::addColumn<QStringList>("stored"); // MRU0 to MRU4; "" is an empty value
        QTest::addColumn<int>("added");          // paths added before the scan
        QTest::addColumn<int>("next");
        QTest::newRow("gap") << QStringList({"/a", "", "/c"}) << 0 << 1;
        // The three additions have moved the next slot to 3; the scan brings it back to 0, which
        // the row has emptied.
        QTest::newRow("first empty") << QStringList({"", "/b"}) << 3 << 0;
        // With all five keys set the scan finds no empty one and leaves the next slot at 2, where
        // the two additions put it.
        QTest::newRow("MRU4 set too: unchanged")
            << QStringList({"/a", "/b", "/c", "/d", "/e"}) << 2 << 2;
    }
    void theScanFindsTheFirstEmptyOfFiveKeys() {
        QFETCH(QStringList, stored);
        QFETCH(int, added);
        QFETCH(int, next);
        RecentFiles recent(*harness->Store);
        for (int i = 0; i < added; ++i)
            QVERIFY(recent.Add(QStringLiteral("/added%1").arg(i)));
        for (int i = 0; i < stored.size(); ++i)
            Store(i, stored[i]);
        recent.ScanNextHistorySlot();
        QVERIFY(recent.Add(QStringLiteral("/probe")));
        QCOMPARE(recent.Path(next), QStringLiteral("/probe"));
    }

    // Taking out slot 1 of four moves /C to slot 1 and /D to slot 2. The last key is deleted and
    // not just emptied, which the "absent" value shows. The next slot moves back as well, so /E
    // lands in slot 3 instead of wrapping round to 0.
    void removingAnEntryMovesTheLaterOnesUp() {
        for (const char* p : {"/A", "/B", "/C", "/D"})
            w->AddToFileHistory(QString::fromLatin1(p));
        w->RemoveFromFileHistory(1);
        QCOMPARE(Shown(), QStringList({"&1 /A", "&2 /C", "&3 /D"}));
        QCOMPARE(Slot(3, QStringLiteral("absent")), QStringLiteral("absent"));
        w->AddToFileHistory(QStringLiteral("/E"));
        QCOMPARE(Slot(3), QStringLiteral("/E"));
    }

    void removingTheOnlyEntryHidesTheMenu() {
        w->AddToFileHistory(QStringLiteral("/only"));
        QVERIFY(w->sep5->isVisible());
        w->RemoveFromFileHistory(0);
        QVERIFY(Shown().isEmpty());
        QVERIFY(!w->sep5->isVisible());
        QCOMPARE(NextSlot(), 0);
    }

    // Here seen is the list this editor last knew, stored is the list now in the settings, and
    // next is the slot it meant to use. Equal lists keep next, even with a gap before it.
    // Otherwise the first empty stored slot is taken, or, on a full list, the slot after those the
    // other editor wrote.
    void theNextSlotIsTakenAfreshFromTheStoredList_data() {
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<qint16>("next");
        QTest::addColumn<qint16>("afresh");
        const QStringList full = {"/a", "/b", "/c", "/d"};
        QTest::newRow("unchanged") << QStringList({"/a", "/b", "", ""})
                                   << QStringList({"/a", "/b", "", ""}) << qint16(2) << qint16(2);
        QTest::newRow("unchanged with a gap keeps the rotation")
            << QStringList({"/a", "", "/c", ""}) << QStringList({"/a", "", "/c", ""}) << qint16(2)
            << qint16(2);
        QTest::newRow("unchanged and full") << full << full << qint16(1) << qint16(1);
        QTest::newRow("another added one")
            << QStringList({"/a", "", "", ""}) << QStringList({"/a", "/x", "", ""}) << qint16(1)
            << qint16(2);
        QTest::newRow("another removed one")
            << QStringList({"/a", "/b", "/c", ""}) << QStringList({"/b", "/c", "", ""}) << qint16(3)
            << qint16(2);
        QTest::newRow("another cleared them")
            << full << QStringList({"", "", "", ""}) << qint16(2) << qint16(0);
        QTest::newRow("another filled the last slot")
            << QStringList({"/a", "/b", "/c", ""}) << QStringList({"/a", "/b", "/c", "/x"})
            << qint16(3) << qint16(0);
        // The value 4 is one past the last slot. The changed slot 0 shows that the other editor
        // has already wrapped round, so slot 1 follows.
        QTest::newRow("full, another wrote slot 0")
            << full << QStringList({"/x", "/b", "/c", "/d"}) << qint16(4) << qint16(1);
        // Slots 3 and 0 make one run across the wrap, and the slot after it is 1, although this
        // editor's own next was 2.
        QTest::newRow("full, another wrote slots 3 and 0")
            << full << QStringList({"/y", "/b", "/c", "/x"}) << qint16(2) << qint16(1);
        // With every slot changed there is no end of a run to go by, so next is kept.
        QTest::newRow("full, another rewrote all four")
            << full << QStringList({"/w", "/x", "/y", "/z"}) << qint16(2) << qint16(2);
    }
    void theNextSlotIsTakenAfreshFromTheStoredList() {
        QFETCH(QStringList, seen);
        QFETCH(QStringList, stored);
        QFETCH(qint16, next);
        QFETCH(qint16, afresh);
        QCOMPARE(NextHistorySlotAfresh(seen, stored, next), afresh);
    }

    void twoEditorsKeepEachOthersRecentFiles() {
        SecondEditor second(*harness);
        w->AddToFileHistory(QStringLiteral("/one"));
        second.Window.AddToFileHistory(QStringLiteral("/two"));
        w->AddToFileHistory(QStringLiteral("/three"));
        // A path the other editor added is not repeated.
        second.Window.AddToFileHistory(QStringLiteral("/one"));
        QCOMPARE(Slots(), QStringList({"/one", "/two", "/three", ""}));
        QCOMPARE(Shown(), QStringList({"&1 /one", "&2 /two", "&3 /three"}));
    }

    // Both editors start with slot 0 as the next one. The first writes /x there; the second sees
    // that slot changed and writes /y to slot 1; the first then sees slot 1 changed and writes /z
    // to slot 2. Of the old paths only /old3 is left.
    void twoEditorsOnAFullListOverwriteTheOldestPaths() {
        for (int i = 0; i < HistorySlots; ++i)
            Store(i, QStringLiteral("/old%1").arg(i));
        Restart();
        SecondEditor second(*harness);
        w->AddToFileHistory(QStringLiteral("/x"));
        second.Window.AddToFileHistory(QStringLiteral("/y"));
        w->AddToFileHistory(QStringLiteral("/z"));
        QCOMPARE(Slots(), QStringList({"/x", "/y", "/z", "/old3"}));
    }

    void anotherEditorsRemovalOrClearingIsTakenIn_data() {
        QTest::addColumn<bool>("clears");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("removal") << false << QStringList({"/b", "/c", "/new", ""});
        QTest::newRow("clearing") << true << QStringList({"/new", "", "", ""});
    }
    void anotherEditorsRemovalOrClearingIsTakenIn() {
        QFETCH(bool, clears);
        QFETCH(QStringList, after);
        for (const char* p : {"/a", "/b", "/c"})
            w->AddToFileHistory(QString::fromLatin1(p));
        SecondEditor second(*harness);
        if (clears) {
            harness->Platform.ExpectMessage(QStringLiteral("Clear File History"), Answer::Yes);
            second.Window.mnuClearFileHistory->trigger();
        } else {
            second.Window.RemoveFromFileHistory(0);
        }
        w->AddToFileHistory(QStringLiteral("/new"));
        QCOMPARE(Slots(), after);
        // A null QString equals an empty one, so count is the first free slot: 3 after the
        // removal, 1 after the clearing. The captions below it show that the first window's menu
        // has taken in the other editor's change.
        const int count = int(after.indexOf(QString()));
        for (int i = 0; i < count; ++i)
            QCOMPARE(w->mnuFiles[i]->text(), RecentFileCaption(i, after[i]));
        QVERIFY(!w->mnuFiles[count]->isVisible());
    }

    void whatAnotherProgramWroteIsReadBeforeAChange() {
        WriteAsAnotherProgram("[MRUFiles]\nMRU0=/theirs\n");
        w->AddToFileHistory(QStringLiteral("/mine"));
        QCOMPARE(Slots(), QStringList({"/theirs", "/mine", "", ""}));
        WriteAsAnotherProgram("[MRUFiles]\nMRU0=/theirs\nMRU1=/mine\nMRU2=/more\n");
        w->AddToFileHistory(QStringLiteral("/more"));
        QCOMPARE(Slots(), QStringList({"/theirs", "/mine", "/more", ""}));
    }

    void clearFileHistoryAsksWhenAnotherProgramStoredAPath() {
        // The window loaded an empty list. If it went by that, it would ask nothing, and the
        // unused answer would fail the test in cleanup().
        WriteAsAnotherProgram("[MRUFiles]\nMRU0=/theirs\n");
        harness->Platform.ExpectMessage(QStringLiteral("Clear File History"), Answer::Yes);
        w->mnuClearFileHistory->trigger();
        QCOMPARE(Slot(0, QStringLiteral("absent")), QStringLiteral("absent"));
    }

    // Slot 0 alone decides: with a path only in slot 1 the command asks nothing and deletes
    // nothing.
    void clearFileHistoryAsksOnlyWhenSlotZeroHoldsAPath() {
        Store(1, QStringLiteral("/b"));
        w->mnuClearFileHistory->trigger();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(Slot(1), QStringLiteral("/b"));
    }

    void clearFileHistoryForgetsOnYes_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Answer::Yes);
        QTest::newRow("no") << int(Answer::No);
    }
    void clearFileHistoryForgetsOnYes() {
        QFETCH(int, answer);
        w->AddToFileHistory(QStringLiteral("/a"));
        w->AddToFileHistory(QStringLiteral("/b"));
        harness->Platform.ExpectMessage(QStringLiteral("Clear File History"), answer);
        w->mnuClearFileHistory->trigger();
        const FakePlatform::Message asked = harness->Platform.LastMessage();
        QCOMPARE(asked.Text,
                 QStringLiteral("Do you want to delete the history items from File menu?"));
        QCOMPARE(asked.Style, 36);
        // After Yes the key is gone and not just empty, and the turn starts again at slot 0. After
        // No both paths stay, so the probe takes slot 2.
        if (answer == Answer::Yes) {
            QVERIFY(Shown().isEmpty());
            QVERIFY(!w->sep5->isVisible());
            QCOMPARE(Slot(0, QStringLiteral("absent")), QStringLiteral("absent"));
            QCOMPARE(NextSlot(), 0);
        } else {
            QCOMPARE(Shown().size(), 2);
            QCOMPARE(NextSlot(), 2);
        }
    }

    void clearFolderHistoryForgetsTheFolderOnYes_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Answer::Yes);
        QTest::newRow("no") << int(Answer::No);
    }
    // RememberFolder() sets both the stored folder and the running window's dialog folder, so both
    // are checked after the answer. Yes empties the first and sends the second back to the program
    // folder.
    void clearFolderHistoryForgetsTheFolderOnYes() {
        QFETCH(int, answer);
        w->RememberFolder(QStringLiteral("/srv/notes"));
        QCOMPARE(w->cdlMain.InitDir, QStringLiteral("/srv/notes"));
        harness->Platform.ExpectMessage(QStringLiteral("Clear Folder History"), answer);
        w->mnuClearFolderHistory->trigger();
        QCOMPARE(
            harness->Platform.LastMessage().Text,
            QStringLiteral("Do you want to delete the 'Remember last folder accessed' feature?"));
        QCOMPARE(harness->Platform.LastMessage().Style, 36);
        const bool yes = answer == Answer::Yes;
        QCOMPARE(Folder(), yes ? QString() : QStringLiteral("/srv/notes"));
        QCOMPARE(w->cdlMain.InitDir,
                 yes ? harness->Platform.ProgramFolderPath : QStringLiteral("/srv/notes"));
    }

    void clearFolderHistoryWithNoFolderAsksNothing() {
        w->mnuClearFolderHistory->trigger();
        QVERIFY(harness->Platform.Messages.isEmpty());
    }

    // The folder is what stands before the last slash. A backslash does not divide, so
    // "/srv/a\\b.txt" lies in /srv. The root keeps its slash, since cutting it off would leave no
    // folder at all.
    void aFileChosenInADialogRemembersItsFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested") << "/srv/notes/a.txt"
                                << "/srv/notes";
        QTest::newRow("backslash in the name") << "/srv/a\\b.txt"
                                               << "/srv";
        QTest::newRow("root folder") << "/a.txt"
                                     << "/";
    }
    void aFileChosenInADialogRemembersItsFolder() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(FolderOf(path), folder);
        // Open remembers the folder before loading, so a missing file does not matter.
        harness->Platform.ExpectFileDialog(path);
        harness->Platform.ExpectMessage(QStringLiteral("File Open Error"), Answer::Ok);
        w->mnuOpen->trigger();
        QCOMPARE(Folder(), folder);
        QCOMPARE(w->cdlMain.InitDir, folder);
        // The next dialog opens there.
        harness->Platform.ExpectFileDialog(QString());
        w->mnuOpen->trigger();
        QCOMPARE(harness->Platform.FileDialogs.last().InitDir, folder);
    }
};

QTEST_MAIN(tst_FileHistory)
#include "tst_FileHistory.moc"
