#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_SettingsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    QString filePath;

    QString Read(SettingsStore& store, const QString& section, const QString& key,
                 const QString& def = QString()) {
        return store.ReadSetting(Settings::Application, section, key, def);
    }

private Q_SLOTS:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        filePath = folder->path() + QStringLiteral("/config/Tyloran/Tyloran.conf");
    }

    void aFreshStoreGivesTheDefaultPassed() {
        SettingsStore store(filePath);
        QCOMPARE(Read(store, "WindowState", "Width", "8925"), QStringLiteral("8925"));
        QCOMPARE(Read(store, "MRUFiles", "MRU0"), QString());
        QVERIFY(!QFile::exists(filePath));
    }

    void aReadAfterAWriteGivesTheWrittenTextAlsoInTheNextRun_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("number") << "8925";
        QTest::newRow("empty") << "";
        QTest::newRow("path with comma") << "/home/ann/a, b.txt";
        QTest::newRow("list-like") << "a,b,c";
        QTest::newRow("at sign") << "@Variant(abc)";
        QTest::newRow("quotes and semicolon") << "\"x\";y=z#w";
        QTest::newRow("backslashes") << "C:\\Docs\\a b.txt";
        QTest::newRow("unicode") << "/tmp/Ünïcödé ß 日本.txt";
        QTest::newRow("negative colour") << "-2147483643";
        QTest::newRow("blanks") << "  padded  ";
    }
    void aReadAfterAWriteGivesTheWrittenTextAlsoInTheNextRun() {
        QFETCH(QString, value);
        {
            SettingsStore store(filePath);
            store.WriteSetting(Settings::Application, "FolderName", "Folder", value);
            QCOMPARE(Read(store, "FolderName", "Folder", "default"), value);
        }
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "FolderName", "Folder", "default"), value);
    }

    void theFileIsAnIniFileWithOneGroupPerSection() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "WindowState", "Width", "8925");
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "/tmp/a.txt");
        const QByteArray bytes = [&] {
            QFile f(filePath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QVERIFY2(bytes.contains("[WindowState]\nWidth=8925\n"), bytes.constData());
        QVERIFY2(bytes.contains("[MRUFiles]\nMRU0=/tmp/a.txt\n"), bytes.constData());
    }

    void keysAreMatchedWithRegardToCase() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        QCOMPARE(Read(store, "Font", "face"), QString());
        QCOMPARE(Read(store, "font", "Face"), QString());
        QCOMPARE(Read(store, "Font", "Face"), QStringLiteral("Arial"));
    }

    void erasingASectionLeavesTheOthers() {
        SettingsStore store(filePath);
        for (int i = 0; i < 4; ++i)
            store.WriteSetting(Settings::Application, "MRUFiles", Settings::MRUKey(i),
                               "p" + QString::number(i));
        store.WriteSetting(Settings::Application, "FolderName", "Folder", "/tmp");
        store.WriteSetting(Settings::Application, "Color", "Back", "255");
        store.EraseSettings(Settings::Application, "MRUFiles");
        for (int i = 0; i <= 4; ++i)
            QCOMPARE(Read(store, "MRUFiles", Settings::MRUKey(i)), QString());
        QCOMPARE(Read(store, "FolderName", "Folder"), QStringLiteral("/tmp"));
        QCOMPARE(Read(store, "Color", "Back"), QStringLiteral("255"));
    }

    void erasingOneKeyLeavesItsNeighbours() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU0", "a");
        store.WriteSetting(Settings::Application, "MRUFiles", "MRU1", "b");
        store.EraseSettings(Settings::Application, "MRUFiles", "MRU0");
        QCOMPARE(Read(store, "MRUFiles", "MRU0", "gone"), QStringLiteral("gone"));
        QCOMPARE(Read(store, "MRUFiles", "MRU1"), QStringLiteral("b"));
    }

    void erasingWhatHoldsNothingIsNoFailure() {
        SettingsStore store(filePath);
        store.EraseSettings(Settings::Application);
        store.EraseSettings(Settings::Application, "MRUFiles");
        store.EraseSettings(Settings::Application, "MRUFiles", "MRU3");
        QCOMPARE(Read(store, "MRUFiles", "MRU3"), QString());
    }

    void erasingTheApplicationEmptiesEverySection() {
        SettingsStore store(filePath);
        store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        store.WriteSetting(Settings::Application, "WindowState", "State", "2");
        store.EraseSettings(Settings::Application);
        QCOMPARE(Read(store, "Font", "Face"), QString());
        QCOMPARE(Read(store, "WindowState", "State", "0"), QStringLiteral("0"));
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "Font", "Face"), QString());
    }

    void aCorruptFileReadsAsDefaultsAndIsReplacedByTheNextWrite() {
        QDir().mkpath(QFileInfo(filePath).path());
        QFile corrupt(filePath);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        const char damaged[] = "[WindowState\nWidth=\"abc\n\0\377\376[[[=\n=\n[Font]\0Face=Arial\n";
        corrupt.write(damaged, sizeof damaged - 1);
        corrupt.close();

        SettingsStore store(filePath);
        QCOMPARE(Read(store, "WindowState", "Width", "8925"), QStringLiteral("8925"));
        store.WriteSetting(Settings::Application, "WindowState", "Width", "9000");
        SettingsStore nextRun(filePath);
        QCOMPARE(Read(nextRun, "WindowState", "Width"), QStringLiteral("9000"));
    }

    void anUnreadableFileOrUnwritableFolderGivesDefaultsWithoutFailing() {
        if (geteuid() == 0)
            QSKIP("root reads and writes every file");
        {
            SettingsStore store(filePath);
            store.WriteSetting(Settings::Application, "Font", "Face", "Arial");
        }
        QVERIFY(QFile::setPermissions(filePath, QFileDevice::Permissions()));
        const QString folderPath = QFileInfo(filePath).path();
        QVERIFY(QFile::setPermissions(folderPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SettingsStore store(filePath);
        QCOMPARE(Read(store, "Font", "Face", "none"), QStringLiteral("none"));
        store.WriteSetting(Settings::Application, "Font", "Size", "9");
        QFile::setPermissions(folderPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void theUsersStoreLivesInTheConfigFolder() {
        QCOMPARE(SettingsStore::DefaultFilePath(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tyloran/Tyloran.conf"));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
