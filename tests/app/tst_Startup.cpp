/*
 * Tests how the main window starts, from its stored settings and its command line, and how it puts
 * itself right when a stored text cannot be used. Most tests write settings first, let the harness
 * create the window, then compare the window, the recorded messages and the store with what is
 * expected. The window reads its settings while loading, so everything stored or scripted has to
 * be in place before that. A few tests call the placement and command-line functions directly,
 * without a window.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "app/CommandLine.h"
#include "app/WindowPlacement.h"
#include "platform/ColorValue.h"
#include "platform/NativePath.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <vector>

using Measure = frmMainForm::WindowMeasure;

// Qt Test runs the private slots one by one, with init before and cleanup after each run. A slot
// with a matching _data slot runs once per row, so each row also gets a new harness and store.
class tst_Startup : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;

    // Writes straight to the harness's store, so the value is there before any window exists. Call
    // it before the window loads; a later call would not be seen by that load.
    void Store(const QString& section, const QString& key, const QString& value) {
        harness->Store->WriteSetting(Settings::Application, section, key, value);
    }
    // The default text tells a missing key from one stored with an empty value, which would come
    // back as an empty string.
    QString Stored(const QString& section, const QString& key) {
        return harness->Store->ReadSetting(Settings::Application, section, key, "(absent)");
    }
    // Scripts the two answers a recovery asks for, in the order they appear: the error notice,
    // then the question about the window defaults. The question is answered 6 for yes unless a
    // test passes 7 for no.
    void ExpectRecovery(int defaultsAnswer = 6) {
        harness->Platform.ExpectMessage("Error Starting Application", 1);
        harness->Platform.ExpectMessage("Apply Default Settings", defaultsAnswer);
    }
    // The order is width, height, left, top, so sizes come before the position. The values are
    // window units at 15 to a pixel: the designed width of 8925 is 595 pixels and the designed
    // left of 1770 is 118.
    static QList<double> Placement(const frmMainForm& w) {
        return {w.OuterMeasure(Measure::Width), w.OuterMeasure(Measure::Height),
                w.OuterMeasure(Measure::Left), w.OuterMeasure(Measure::Top)};
    }

private Q_SLOTS:
    void init() { harness = std::make_unique<MainWindowHarness>(); }
    void cleanup() {
        // A scripted message that never appeared fails the test here, so a test that calls
        // ExpectMessage also proves that the message was shown. QVERIFY2 returns on failure, in
        // which case the harness lives on until the next init replaces it.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void aFreshStoreStartsQuietlyWithTheDesignedWindow() {
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QVERIFY(!w.document().IsModified());
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        // These four numbers are the designed placement, which the recovery and defaults tests
        // expect to get back.
        QCOMPARE(Placement(w), QList<double>({8925, 6585, 1770, 765}));
        QCOMPARE(w.txtClientArea->FontName(), QStringLiteral("Fixedsys"));
        QCOMPARE(w.txtClientArea->BackColor(), SystemColorValue(SystemColor::WindowBackground));
        QCOMPARE(w.cdlMain.Flags, 0x1006);
        QCOMPARE(w.cdlMain.Filter,
                 QStringLiteral("Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm|HTML Files "
                                "(*.html)|*.html|All files (*.*)|*.*"));
        // The separator belongs to the recent files list, which is empty on a fresh store.
        // storedRecentFilesAndFolderComeBack checks the opposite case.
        QVERIFY(!w.sep5->isVisible());
    }

    void aStoredPlacementIsRestored() {
        Store("WindowState", "State", "0");
        Store("WindowState", "Width", "9000");
        Store("WindowState", "Height", "6000");
        Store("WindowState", "Left", "1500");
        Store("WindowState", "Top", "900");
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        // Each stored value is a multiple of 15 (9000 is 600 pixels, 900 is 60), so the round trip
        // through whole pixels is exact. Other values would come back rounded, as the next test
        // but one shows.
        QCOMPARE(Placement(w), QList<double>({9000, 6000, 1500, 900}));
    }

    void aMaximisedStateIsRestored() {
        Store("WindowState", "State", "2");
        // The width is well past the designed one, and together with state 2 it must not set off a
        // recovery. The window's size is not compared, only its state.
        Store("WindowState", "Width", "40000");
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QVERIFY(w.windowState() & Qt::WindowMaximized);
    }

    void anEmptyStoredMeasureIsSkipped() {
        // An empty text counts as no value and leaves the designed width, whereas "abc" in the
        // same key leads to a recovery. The height stored beside it must still be applied.
        Store("WindowState", "Width", "");
        Store("WindowState", "Height", "7000");
        frmMainForm& w = harness->Create();
        QCOMPARE(w.OuterMeasure(Measure::Width), 8925.0);
        QCOMPARE(w.OuterMeasure(Measure::Height), 7005.0); // 467 pixels, the nearest to 7000
    }

    // Each row holds one setting, or two where the fault only shows in a pair. An empty section2
    // means that there is no second setting.
    void badStoredTextsRecover_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("section2");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<QString>("value2");
        QTest::newRow("width abc") << "WindowState"
                                   << "Width"
                                   << "abc"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("state 7") << "WindowState"
                                 << "State"
                                 << "7"
                                 << ""
                                 << ""
                                 << "";
        // Too large for a 16-bit integer as well as no known state, so it can fail at the
        // conversion and not only at the check of the state's range, which the row with 7 covers.
        QTest::newRow("state 70000") << "WindowState"
                                     << "State"
                                     << "70000"
                                     << ""
                                     << ""
                                     << "";
        // 3000000000 is above 2147483647, the largest signed 32-bit integer.
        QTest::newRow("top past 32 bits") << "WindowState"
                                          << "Top"
                                          << "3000000000"
                                          << ""
                                          << ""
                                          << "";
        // Once a face is stored, a size has to come with it. Here the size key is missing, in the
        // next row it is present but empty, and both must recover.
        QTest::newRow("face without size") << "Font"
                                           << "Face"
                                           << "Serif"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("face with empty size") << "Font"
                                              << "Face"
                                              << "Serif"
                                              << "Font"
                                              << "Size"
                                              << "";
        QTest::newRow("size zero") << "Font"
                                   << "Face"
                                   << "Serif"
                                   << "Font"
                                   << "Size"
                                   << "0";
        // Looking a face this long up in the font system took seconds.
        QTest::newRow("face longer than any family name")
            << "Font"
            << "Face" << QString(320000, u'\u00e9') << "Font"
            << "Size"
            << "9";
        // One character over the longest accepted face. aFaceAsLongAsAFamilyNameMayBeIsApplied
        // holds the other side of the limit with 256.
        QTest::newRow("face of 257 characters") << "Font"
                                                << "Face" << QString(257, u'x') << "Font"
                                                << "Size"
                                                << "9";
        // A stored background needs a foreground too. 255 is a usable colour, so the missing Fore
        // key is the only cause of the recovery.
        QTest::newRow("back without fore") << "Color"
                                           << "Back"
                                           << "255"
                                           << ""
                                           << ""
                                           << "";
        // The foreground of 0 is valid, which leaves the background of -1 as the only cause.
        QTest::newRow("back not a colour") << "Color"
                                           << "Back"
                                           << "-1"
                                           << "Color"
                                           << "Fore"
                                           << "0";
    }
    void badStoredTextsRecover() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, section2);
        QFETCH(QString, key2);
        QFETCH(QString, value2);
        Store(section, key, value);
        // The test is on the section and not on the value, because the row "face with empty size"
        // has to store an empty text under its second key.
        if (!section2.isEmpty())
            Store(section2, key2, value2);
        // This entry has nothing wrong with it. It is there to show that a recovery clears the
        // whole store and not just the setting that failed.
        Store("MRUFiles", "MRU0", "/nowhere/kept.txt");
        ExpectRecovery();
        frmMainForm& w = harness->Create();

        // Exactly two messages also means that the second run of the start raised none. The check
        // comes first because it returns on failure, before the list is indexed below.
        QCOMPARE(harness->Platform.Messages.size(), 2);
        const auto& error = harness->Platform.Messages[0];
        QCOMPARE(error.Text,
                 QStringLiteral("An unusual and unexpected error occured while starting up the "
                                "application.\r\nThe application will load, however all your "
                                "personalized settings will be deleted.\r\nSorry for the trouble"));
        QCOMPARE(error.Style, 16);
        const auto& question = harness->Platform.Messages[1];
        QCOMPARE(question.Text, QStringLiteral("Do you want to restore the default app window "
                                               "settings (width, height, position etc.)?"));
        QCOMPARE(question.Style, 36);
        // Everything stored is gone, and the second run starts as on a fresh store.
        QCOMPARE(Stored("MRUFiles", "MRU0"), QStringLiteral("(absent)"));
        QCOMPARE(Stored(section, key), QStringLiteral("(absent)"));
        QCOMPARE(w.cdlMain.Flags, 0x1006);
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled - Tyloran"));
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        QCOMPARE(Placement(w), QList<double>({8925, 6585, 1770, 765}));
        // Colour and font are compared as well because some rows store usable values beside the
        // bad one, such as the face "Serif" or the background 255. None of these may remain in the
        // window after the recovery.
        QCOMPARE(w.txtClientArea->BackColor(), SystemColorValue(SystemColor::WindowBackground));
        QCOMPARE(w.txtClientArea->FontName(), QStringLiteral("Fixedsys"));
        QCOMPARE(w.txtClientArea->FontSize(), 9.0f);
    }

    void storedFontAndColoursAreApplied() {
        Store("Font", "Face", "DejaVu Serif");
        // A fractional size has to survive both the text form and the conversion to float; 10.5 is
        // exact in binary, so it can be compared directly.
        Store("Font", "Size", "10.5");
        // 16777215 is 0x00FFFFFF written in decimal, the form in which the store holds colours.
        Store("Color", "Back", "16777215");
        // System colours are stored as negative numbers. -2147483640 is the signed reading of
        // 0x80000008, which must come back as the window text colour and not be refused as the -1
        // in the recovery rows is.
        Store("Color", "Fore", "-2147483640");
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.txtClientArea->FontName(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(w.txtClientArea->FontSize(), 10.5f);
        QCOMPARE(w.txtClientArea->BackColor(), qint32(0x00FFFFFF));
        QCOMPARE(w.txtClientArea->ForeColor(), SystemColorValue(SystemColor::WindowText));
    }

    void aFaceAsLongAsAFamilyNameMayBeIsApplied() {
        // 255 letters and one accented letter make 256 characters, the longest face accepted. The
        // last one takes two bytes in UTF-8, 257 in all, so the test would fail if the limit were
        // counted in bytes.
        const QString face = QString(255, u'x') + u'\u00e9';
        Store("Font", "Face", face);
        Store("Font", "Size", "12");
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.txtClientArea->FontName(), face);
        QCOMPARE(w.txtClientArea->FontSize(), 12.0f);
    }

    void anEmptyFaceLeavesTheDesignedFontAndSizeUnread() {
        Store("Font", "Face", "");
        // "abc" would lead to a recovery if it were read. No message appears, which shows that an
        // empty face stops the size from being read, and likewise an empty background the
        // foreground.
        Store("Font", "Size", "abc");
        Store("Color", "Back", "");
        Store("Color", "Fore", "abc");
        frmMainForm& w = harness->Create();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.txtClientArea->FontName(), QStringLiteral("Fixedsys"));
        QCOMPARE(w.txtClientArea->FontSize(), 9.0f);
    }

    void aSettingsFileThatIsNoRegularFileIsLeftAloneFromStartToClosing_data() {
        QTest::addColumn<bool>("device");
        QTest::newRow("link to a character device") << true;
        QTest::newRow("FIFO") << false;
    }
    void aSettingsFileThatIsNoRegularFileIsLeftAloneFromStartToClosing() {
        QFETCH(bool, device);
        const QString settingsFile = harness->SettingsFile();
        // The folder of the settings file has to exist before a node or a link can be put in it.
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).path()));
        // For the device, the node lies beside the settings and the settings path is a link to it.
        // The FIFO is made at the settings path itself.
        const QString node = device ? harness->PathOf("null") : settingsFile;
        const QByteArray native = QFile::encodeName(node);
        // Device 1, 3 is the null device on Linux. Making a device node usually needs privileges,
        // hence the skip below, while a FIFO normally does not.
        const int made = device ? mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3))
                                : mkfifo(native.constData(), 0600);
        if (made != 0)
            QSKIP("this user cannot make the node");
        if (device)
            QVERIFY(QFile::link(node, settingsFile));
        struct stat before {};
        // lstat does not follow links, so if the node were replaced by a link, the second reading
        // would show it.
        QCOMPARE(lstat(native.constData(), &before), 0);
        // This also demands the warning: Qt Test fails the test if no message matches the pattern.
        // It has to be registered before the window is created.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Tyloran: the settings file "));

        // Opening a FIFO for reading normally blocks until a writer appears, so a start that
        // opened the settings file without looking at its type first could hang here.
        frmMainForm& w = harness->Create();
        w.show();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(Placement(w), QList<double>({8925, 6585, 1770, 765}));
        // Closing stores the placement, which is the moment when the settings file would be
        // written. The comparisons below therefore cover both reading and writing.
        QVERIFY(w.close());

        struct stat after {};
        QCOMPARE(lstat(native.constData(), &after), 0);
        // The mode holds the file type as well as the permissions, so a node replaced by a regular
        // file fails here. The device number is compared next.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        // In the device case the settings path must still be a link and not a new file put in its
        // place. In the FIFO case it must not have become one.
        QCOMPARE(QFileInfo(settingsFile).isSymLink(), device);
        // The placement the closing stored lasts for this run only.
        QCOMPARE(Stored("WindowState", "Width"), QStringLiteral("8925"));
    }

    void aWindowStoredOffEveryScreenComesBackOnThePrimaryOne() {
        // -480000 units are -32000 pixels, far outside any usual screen.
        Store("WindowState", "Left", "-480000");
        Store("WindowState", "Top", "-480000");
        frmMainForm& w = harness->Create();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.intersects(w.frameGeometry()));
        // Only the position is corrected; a window that fits keeps its width.
        QCOMPARE(w.OuterMeasure(Measure::Width), 8925.0);
    }

    void aWindowLargerThanTheScreenOffScreenIsFittedToIt() {
        const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
        // Three times the screen in both directions and lying wholly outside it, so both the
        // position and the size have to change. The result is exactly the available area.
        const QRect huge(QPoint(-100000, -100000), QSize(s.width() * 3, s.height() * 3));
        const QRect kept = KeptOnScreen(huge, {s}, s);
        QCOMPARE(kept, s);
        // right() is the last column inside the rectangle, so 11 columns of this window are still
        // on the screen. That is enough for it to be left as it is, although most of its width
        // lies outside.
        const QRect partly(s.right() - 10, s.top(), 400, 300);
        QCOMPARE(KeptOnScreen(partly, {s}, s), partly);
    }

    void defaultAppWindowSettingsAnsweredNoChangesNothing() {
        frmMainForm& w = harness->Create();
        // 6000 units are exactly 400 pixels and differ from the designed 8925, so a reset after
        // the answer no would show.
        w.SetOuterMeasure(Measure::Width, 6000);
        harness->Platform.ExpectMessage("Apply Default Settings", 7);
        w.mnuDefaultAppWindowSettings_Click();
        QCOMPARE(w.OuterMeasure(Measure::Width), 6000.0);
    }

    void defaultAppWindowSettingsAnsweredYesMakesAMaximisedWindowNormal() {
        frmMainForm& w = harness->Create();
        w.show();
        w.setWindowState(Qt::WindowMaximized);
        // The window system may apply the state later, so the test waits for it. Otherwise the
        // command could run on a window that is not yet maximised.
        QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
        harness->Platform.ExpectMessage("Apply Default Settings", 6);
        w.mnuDefaultAppWindowSettings_Click();
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        // The state is expected at once, but the geometry may follow only after events have been
        // handled, hence the waiting comparison.
        QTRY_COMPARE(Placement(w), QList<double>({8925, 6585, 1770, 765}));
        // Applying the defaults changes the window only; no placement is written to the store by
        // this command.
        QCOMPARE(Stored("WindowState", "Width"), QStringLiteral("(absent)"));
    }

    void theCommandLineNamesOneFile_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::newRow("quoted with blank") << "\"/docs/a b.txt\""
                                           << "/docs/a b.txt"
                                           << "a b.txt"
                                           << "/docs";
        QTest::newRow("unquoted with blank") << "/docs/a b.txt"
                                             << "/docs/a b.txt"
                                             << "a b.txt"
                                             << "/docs";
        // A leading quote costs the text its first and its last character, whatever the last one
        // is. Without a closing quote that is the final "t", and title and path both lose it.
        QTest::newRow("open quote loses last character") << "\"/docs/a b.txt"
                                                         << "/docs/a b.tx"
                                                         << "a b.tx"
                                                         << "/docs";
        QTest::newRow("relative") << "notes/x.txt"
                                  << "/home/ann/notes/x.txt"
                                  << "x.txt"
                                  << "/home/ann/notes";
        QTest::newRow("bare name") << "x.txt"
                                   << "/home/ann/x.txt"
                                   << "x.txt"
                                   << "/home/ann";
        // The folder of a file in the root is "/" and not an empty text, which is what cutting
        // before the last slash would give.
        QTest::newRow("in the root") << "/x.txt"
                                     << "/x.txt"
                                     << "x.txt"
                                     << "/";
        QTest::newRow("backslash is a name character") << "/d/a\\b.txt"
                                                       << "/d/a\\b.txt"
                                                       << "a\\b.txt"
                                                       << "/d";
        // With nothing left once the quotes are gone, path, title and folder are all empty. The
        // current folder must not be put in front, or the result would name a folder as the file.
        QTest::newRow("lone quote") << "\""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("two quotes") << "\"\""
                                    << ""
                                    << ""
                                    << "";
    }
    void theCommandLineNamesOneFile() {
        QFETCH(QString, commandLine);
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        const CommandLineFile file = FileOfCommandLine(commandLine, "/home/ann");
        QCOMPARE(file.Path, path);
        QCOMPARE(file.Title, title);
        QCOMPARE(file.Folder, folder);
    }

    void theCommandLineIsTheArgumentsBytesJoinedWithBlanks_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("commandLine");
        QTest::newRow("no argument") << QList<QByteArray>{"tyloran"} << QByteArray();
        QTest::newRow("one path") << QList<QByteArray>{"tyloran", "/docs/a b.txt"}
                                  << QByteArray("/docs/a b.txt");
        // An unquoted path with a blank arrives as two arguments, and joining them with one blank
        // gives back the path. The program's own name, the first argument, is left out.
        QTest::newRow("a path split at its blank")
            << QList<QByteArray>{"tyloran", "/docs/a", "b.txt"} << QByteArray("/docs/a b.txt");
        QTest::newRow("utf-8") << QList<QByteArray>{"tyloran", "caf\xc3\xa9.txt"}
                               << QByteArray("caf\xc3\xa9.txt");
        // The byte e9 alone is not valid UTF-8, so an ordinary decoding would replace it and the
        // file could no longer be found. The escapes here end where a character that is no hex
        // digit follows; keep that in mind when changing the names.
        QTest::newRow("a byte that is not utf-8")
            << QList<QByteArray>{"tyloran", "caf\xe9.txt"} << QByteArray("caf\xe9.txt");
        QTest::newRow("quoted, split, not utf-8")
            << QList<QByteArray>{"tyloran", "\"/d\xff/a", "b\xe9.txt\""}
            << QByteArray("\"/d\xff/a b\xe9.txt\"");
    }
    void theCommandLineIsTheArgumentsBytesJoinedWithBlanks() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, commandLine);
        // The pointers refer to the byte arrays in arguments, which has to stay alive and
        // unchanged until the call is done. The closing null matches the argv that main receives,
        // and it is not counted in the size passed.
        std::vector<const char*> argv;
        for (const QByteArray& argument : arguments)
            argv.push_back(argument.constData());
        argv.push_back(nullptr);
        QCOMPARE(NativePath(CommandLineOf(int(arguments.size()), argv.data())), commandLine);
    }

    void aCommandLinePathKeepsItsBytes_data() {
        QTest::addColumn<QByteArray>("commandLine");
        QTest::addColumn<QByteArray>("currentFolder");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("full path")
            << QByteArray("/docs/caf\xe9.txt") << QByteArray("/home/ann")
            << QByteArray("/docs/caf\xe9.txt") << QByteArray("caf\xe9.txt") << QByteArray("/docs");
        QTest::newRow("quoted") << QByteArray("\"/d\xe9/a b.txt\"") << QByteArray("/home/ann")
                                << QByteArray("/d\xe9/a b.txt") << QByteArray("a b.txt")
                                << QByteArray("/d\xe9");
        // The leading "./" has to disappear when the path is joined to the current folder, and the
        // folder's own odd byte has to survive in both path and folder.
        QTest::newRow("relative in such a folder")
            << QByteArray("./caf\xe9.txt") << QByteArray("/home/\xff")
            << QByteArray("/home/\xff/caf\xe9.txt") << QByteArray("caf\xe9.txt")
            << QByteArray("/home/\xff");
    }
    void aCommandLinePathKeepsItsBytes() {
        QFETCH(QByteArray, commandLine);
        QFETCH(QByteArray, currentFolder);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, folder);
        const CommandLineFile file =
            FileOfCommandLine(PathFromNative(commandLine), PathFromNative(currentFolder));
        // Compared as native bytes, so the test asks for the name the file system would get and
        // not for how the text looks inside the program.
        QCOMPARE(NativePath(file.Path), path);
        QCOMPARE(NativePath(file.Title), title);
        QCOMPARE(NativePath(file.Folder), folder);
    }

    void aFreshStorePointsTheFileDialogAtTheProgramsFolder() {
        frmMainForm& w = harness->Create();
        QCOMPARE(w.cdlMain.InitDir, harness->Platform.ProgramFolderPath);
        w.AddToFileHistory(QStringLiteral("/new.txt"));
        QCOMPARE(w.mnuFiles[0]->text(), QStringLiteral("&1 /new.txt"));
    }

    void storedRecentFilesAndFolderComeBack() {
        // Four entries fill the list, which the last step of this test depends on.
        for (int i = 0; i < 4; ++i)
            Store("MRUFiles", Settings::MRUKey(i), QStringLiteral("/docs/f%1.txt").arg(i));
        Store("FolderName", "Folder", "/docs");
        frmMainForm& w = harness->Create();
        QCOMPARE(w.cdlMain.InitDir, QStringLiteral("/docs"));
        QVERIFY(w.sep5->isVisible());
        QCOMPARE(w.mnuFiles[0]->text(), QStringLiteral("&1 /docs/f0.txt"));
        QVERIFY(w.mnuFiles[3]->isVisible());
        // The list is full: the next new path takes the first slot.
        w.AddToFileHistory(QStringLiteral("/new.txt"));
        QCOMPARE(w.mnuFiles[0]->text(), QStringLiteral("&1 /new.txt"));
        // The new path overwrites f0 in the first slot and does not push the others down, so f1 is
        // still second.
        QCOMPARE(w.mnuFiles[1]->text(), QStringLiteral("&2 /docs/f1.txt"));
    }

    void aFileOnTheCommandLineOpensAndItsFolderIsRemembered() {
        const QString path = harness->WriteFile("a b.txt", "hello\r\n");
        // With false the harness leaves the loading to the test, so that CommandLine can be set
        // before Form_Load reads it.
        frmMainForm& w = harness->Create(false);
        w.CommandLine = QLatin1Char('"') + path + QLatin1Char('"');
        w.Form_Load();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("a b.txt - Tyloran"));
        // The carriage return is gone from the text held in the window. That conversion must not
        // count as an edit, which the check of IsModified below covers.
        QCOMPARE(w.txtClientArea->Text(), QStringLiteral("hello\n"));
        QCOMPARE(w.document().FullPathToFile(), path);
        QVERIFY(!w.document().IsModified());
        QCOMPARE(Stored("MRUFiles", "MRU0"), path);
        QCOMPARE(Stored("FolderName", "Folder"), harness->Folder.path());
        QCOMPARE(w.cdlMain.InitDir, harness->Folder.path());
    }

    void aRelativeCommandLinePathIsMadeFull() {
        harness->WriteFile("rel.txt", "x");
        const QString previous = QDir::currentPath();
        // The current folder belongs to the whole process. It has to be set before Form_Load,
        // which makes the path full, and is put back before the first comparison because a failing
        // one returns from the function at once.
        QDir::setCurrent(harness->Folder.path());
        frmMainForm& w = harness->Create(false);
        w.CommandLine = "rel.txt";
        w.Form_Load();
        QDir::setCurrent(previous);
        QCOMPARE(w.document().FullPathToFile(), harness->PathOf("rel.txt"));
        QCOMPARE(Stored("MRUFiles", "MRU0"), harness->PathOf("rel.txt"));
    }

    void aMissingCommandLineFileIsReportedAndItsFolderRemembered() {
        Store("MRUFiles", "MRU0", "/docs/kept.txt");
        harness->Platform.ExpectMessage("File Open Error", 1);
        frmMainForm& w = harness->Create(false);
        w.CommandLine = harness->PathOf("gone.txt");
        w.Form_Load();
        QCOMPARE(harness->Platform.Messages.first().Text,
                 QStringLiteral(
                     "File not found. Probably it has been moved from its original location"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Untitled - Tyloran"));
        // The folder is remembered even though the file could not be opened, but the missing file
        // does not enter the recent list: its one entry stays and no second is added.
        QCOMPARE(Stored("FolderName", "Folder"), harness->Folder.path());
        QCOMPARE(Stored("MRUFiles", "MRU0"), QStringLiteral("/docs/kept.txt"));
        QCOMPARE(Stored("MRUFiles", "MRU1"), QStringLiteral("(absent)"));
    }

    void aRecoveryLoadsTheCommandLineFileAgainIntoAnEmptyList() {
        const QString path = harness->WriteFile("c.txt", "text");
        Store("WindowState", "Width", "abc");
        Store("MRUFiles", "MRU0", "/docs/old.txt");
        // The answer is no this time. The stored settings are deleted all the same, and the start
        // still runs again.
        ExpectRecovery(7);
        frmMainForm& w = harness->Create(false);
        w.CommandLine = path;
        w.Form_Load();
        QCOMPARE(w.windowTitle(), QStringLiteral("c.txt - Tyloran"));
        // The first slot holds the command line's file and the second is absent, so old.txt went
        // with the deleted settings and the file was listed only once although the start ran
        // twice.
        QCOMPARE(Stored("MRUFiles", "MRU0"), path);
        QCOMPARE(Stored("MRUFiles", "MRU1"), QStringLiteral("(absent)"));
        QCOMPARE(w.cdlMain.Flags, 0x1006);
    }

    void aLoneQuoteOnTheCommandLineOpensNothingAndStartsNormally() {
        // The lone quote leaves an empty path, as the rows of theCommandLineNamesOneFile show. The
        // start must treat that as no file at all, without a message about a missing one.
        harness->Create(false).CommandLine = "\"";
        harness->Window->Form_Load();
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(harness->Window->windowTitle(), QStringLiteral("Untitled - Tyloran"));
    }
};

// Supplies main, with the application object that the windows need. The class is declared in a
// source file, so the meta-object code generated for Q_OBJECT has to be included after it, as the
// next line does.
QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
