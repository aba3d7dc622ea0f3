/*
 * Checks the text form in which a path is kept in the settings file, and the way back from it. A
 * path that is valid UTF-8 is stored as it is; any other becomes a file address with percent
 * escapes. One table of paths feeds both the direct conversion and the trip through a settings
 * file on disk. A second table holds texts that resemble such addresses but must be read as plain
 * paths.
 */
#include "NativeFiles.h"
#include "files/StoredPath.h"
#include "platform/NativePath.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The settings file holds text: a path whose name is not valid UTF-8 must come back from it
// byte for byte, while every other path is kept as it always was.
class tst_StoredPath : public QObject {
    Q_OBJECT

    static void AddPaths() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii") << QByteArray("/home/ann/a b.txt") << "/home/ann/a b.txt";
        QTest::newRow("utf-8") << QByteArray("/home/ann/caf\xc3\xa9.txt")
                               << QStringLiteral("/home/ann/caf\u00e9.txt");
        // These three bytes are valid UTF-8 for U+FFFD itself, so the path stays plain. It must
        // not be confused with a path where that character merely stands for an undecodable byte.
        QTest::newRow("encoded replacement character")
            << QByteArray("/tmp/caf\xef\xbf\xbd.txt") << QStringLiteral("/tmp/caf\uFFFD.txt");
        QTest::newRow("characters an address escapes")
            << QByteArray("/tmp/100% #1, a=b;c.txt") << "/tmp/100% #1, a=b;c.txt";
        QTest::newRow("a byte that is not utf-8")
            << QByteArray("/tmp/caf\xe9.txt") << "file:///tmp/caf%E9.txt";
        // Once the address form is used, the percent sign, blank and number sign need escapes too:
        // they become %25, %20 and %23, next to %FF for the stray byte.
        QTest::newRow("such a byte beside characters an address escapes")
            << QByteArray("/tmp/100% \xff #1.txt") << "file:///tmp/100%25%20%FF%20%231.txt";
        // One stray byte turns the whole path into an address, so the valid é is escaped as well,
        // byte by byte, as %C3%A9.
        QTest::newRow("such a byte beside utf-8")
            << QByteArray("/d\xe9/caf\xc3\xa9") << "file:///d%E9/caf%C3%A9";
        QTest::newRow("a folder") << QByteArray("/srv/d\xe9") << "file:///srv/d%E9";
        QTest::newRow("empty") << QByteArray() << "";
    }

private Q_SLOTS:
    void aPathIsStoredSoThatItComesBackByteForByte_data() { AddPaths(); }
    void aPathIsStoredSoThatItComesBackByteForByte() {
        QFETCH(QByteArray, path);
        QFETCH(QString, stored);
        QCOMPARE(StoredFormOf(PathFromNative(path)), stored);
        // Starts from the expected text and not from the result above, so each direction is tested
        // by itself.
        QCOMPARE(NativePath(PathFromStoredForm(stored)), path);
    }

    void aTextNotStoredThatWayIsReadAsThePathItIs_data() {
        QTest::addColumn<QString>("stored");
        // StoredFormOf would give none of these: this one, for instance, would have been stored
        // plainly as /tmp/a.txt. Unpacking them would change a path that really has such a name.
        QTest::newRow("an address of a utf-8 name") << "file:///tmp/a.txt";
        QTest::newRow("an address with a blank") << "file:///tmp/a b%E9.txt";
        QTest::newRow("lower-case escapes") << "file:///tmp/caf%e9.txt";
        QTest::newRow("an escaped separator") << "file:///tmp%2Fcaf%E9.txt";
        QTest::newRow("not ascii") << QStringLiteral("file:///tmp/caf\u00e9%E9.txt");
        QTest::newRow("an address inside a path") << "/tmp/file:///%E9";
        QTest::newRow("a broken escape") << "file:///tmp/%E";
    }
    void aTextNotStoredThatWayIsReadAsThePathItIs() {
        QFETCH(QString, stored);
        QCOMPARE(PathFromStoredForm(stored), stored);
    }

    void aStoredPathComesBackThroughTheSettingsFile_data() { AddPaths(); }
    void aStoredPathComesBackThroughTheSettingsFile() {
        QFETCH(QByteArray, path);
        QFETCH(QString, stored);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Tyloran.conf"));
        // The store is a temporary that is gone at the end of the statement, so its value must be
        // in the file by the time it is copied.
        SettingsStore(file).WriteSetting(Settings::Application, Settings::MRUFiles,
                                         Settings::MRUKey(0), StoredFormOf(PathFromNative(path)));
        // Under another name, as QSettings would give back what this process wrote unread.
        const QString copy = folder.filePath(QStringLiteral("Copy.conf"));
        QVERIFY(QFile::copy(file, copy));
        const SettingsStore reopened(copy);
        const QString read =
            reopened.ReadSetting(Settings::Application, Settings::MRUFiles, Settings::MRUKey(0));
        QCOMPARE(read, stored);
        QCOMPARE(NativePath(PathFromStoredForm(read)), path);
    }

    void anAddressIsWrittenToTheFileAsItIs() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("Tyloran.conf"));
        SettingsStore(file).WriteSetting(Settings::Application, Settings::FolderName,
                                         Settings::Folder,
                                         StoredFormOf(PathFromNative("/srv/d\xe9")));
        // The line breaks on both sides pin the entire line, so quotes or further escapes added
        // around the address would fail the test.
        QVERIFY(ReadBytes(file).contains("\nFolder=file:///srv/d%E9\n"));
    }
};

QTEST_GUILESS_MAIN(tst_StoredPath)
#include "tst_StoredPath.moc"
