/*
 * Drives SHGetFileInfoA and ImageList_Draw with real files in a temporary folder. Write puts a
 * file there and returns its native path; the lookup fills a record and returns a list handle, and
 * tests about icons draw that handle and index onto a transparent QImage and read pixels back. The
 * folder is one member shared by the tests, so files stay there from one test to the next. The
 * icon provider is installed before each test and taken away after it, which makes the expected
 * colours independent of the desktop.
 */
#include "dialogs/Declares.h"
#include "platform/NativePath.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace Declares;

namespace {

// One call with these flags has to give the large list, the icon index, the display name and the
// type name; the small icon and names-only tests spell out their own flags.
constexpr quint32 PropertiesFlags = 0x6604;

// Hands out one colour per file name, so that two files can share an icon or not.
class ColourPerNameProvider : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    // The suffix alone decides: a.txt and b.txt get the same blue icon, c.html a green one.
    QIcon icon(const QFileInfo& info) const override {
        // 48 pixels matches neither the 32 of the large list nor the 16 of the small one, so a
        // draw at the pixmap's own size would be noticed.
        QPixmap square(48, 48);
        square.fill(info.suffix() == QLatin1String("txt") ? Qt::blue : Qt::green);
        if (!cached.contains(info.suffix()))
            cached.insert(info.suffix(), QIcon(square));
        // Later calls for a suffix return a copy of the first QIcon and so share its cache key; a
        // QIcon built anew on each call would have a different key.
        return cached.value(info.suffix());
    }

private:
    // Mutable because icon() is a const override and still has to fill the cache.
    mutable QHash<QString, QIcon> cached;
};

} // namespace

class tst_PropertiesDeclares : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    // Installed by plain pointer, so it has to live as long as it is installed; cleanup()
    // uninstalls it.
    ColourPerNameProvider provider;

    // The QFile closes on return, so the bytes are written out before the caller looks the path
    // up.
    QByteArray Write(const QString& name, const QByteArray& bytes = "abc") {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return QFile::encodeName(path);
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so a provider
    // swapped inside a test does not reach the next one.
    void init() { SetIconProvider(&provider); }
    void cleanup() { SetIconProvider(nullptr); }

    void aFileGivesTheLargeIconListItsIndexAndItsNames() {
        SHFILEINFOA info;
        const quintptr list =
            SHGetFileInfoA(Write("a.txt"), 0, info, sizeof(info), PropertiesFlags);
        QVERIFY(list != 0);
        QCOMPARE(QByteArray(info.szDisplayName), QByteArray("a.txt"));
        QCOMPARE(QByteArray(info.szTypeName), QByteArray("Plain text document"));
        // The record carries no icon handle; the icon is reached through the returned list and
        // iIcon.
        QCOMPARE(info.hIcon, quint32(0));

        QImage surface(64, 64, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        QVERIFY(ImageList_Draw(list, info.iIcon, surface, 0, 0, ILD_TRANSPARENT));
        QCOMPARE(QColor(surface.pixel(0, 0)), QColor(Qt::blue));
        // A 32 pixel square drawn at the origin ends at (31, 31), so this is its last pixel and
        // (32, 32) the first one outside.
        QCOMPARE(QColor(surface.pixel(31, 31)), QColor(Qt::blue));
        QCOMPARE(qAlpha(surface.pixel(32, 32)), 0); // drawn at the large size, not the icon's own
    }

    void aTypeKeepsOneIndexAndAnotherTypeGetsItsOwn() {
        SHFILEINFOA first, again, other;
        const quintptr list =
            SHGetFileInfoA(Write("a.txt"), 0, first, sizeof(first), PropertiesFlags);
        // The handle has to be the same for each file, since an index means something only
        // together with its list.
        QCOMPARE(SHGetFileInfoA(Write("b.txt"), 0, again, sizeof(again), PropertiesFlags), list);
        QCOMPARE(SHGetFileInfoA(Write("c.html"), 0, other, sizeof(other), PropertiesFlags), list);
        QCOMPARE(again.iIcon, first.iIcon);
        QVERIFY(other.iIcon != first.iIcon);
    }

    void smallIconsComeFromAListOfTheirOwn() {
        SHFILEINFOA large, small;
        const QByteArray path = Write("a.txt");
        const quintptr largeList = SHGetFileInfoA(path, 0, large, sizeof(large), PropertiesFlags);
        const quintptr smallList =
            SHGetFileInfoA(path, 0, small, sizeof(small), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        QVERIFY(smallList != 0 && smallList != largeList);
        QImage surface(32, 32, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        // Drawn at 4, a 16 pixel icon covers 4 to 19. The checks at 3 and 20 lie just outside it
        // and would catch a wrong offset or size.
        QVERIFY(ImageList_Draw(smallList, small.iIcon, surface, 4, 4, ILD_NORMAL));
        QCOMPARE(qAlpha(surface.pixel(3, 3)), 0);
        QCOMPARE(QColor(surface.pixel(4, 4)), QColor(Qt::blue));
        QCOMPARE(QColor(surface.pixel(19, 19)), QColor(Qt::blue));
        QCOMPARE(qAlpha(surface.pixel(20, 20)), 0);
    }

    void theNamesAreZeroTerminatedOverWhatTheRecordHeldBefore() {
        // 244 bytes with the suffix, which has to come back uncut.
        const QString name = QString(240, QLatin1Char('n')) + QStringLiteral(".txt");
        SHFILEINFOA info;
        // With the buffers full of 'x', a missing terminator would let the QByteArray below run on
        // past the name.
        std::memset(info.szDisplayName, 'x', sizeof(info.szDisplayName));
        std::memset(info.szTypeName, 'x', sizeof(info.szTypeName));
        QVERIFY(SHGetFileInfoA(Write(name), 0, info, sizeof(info),
                               SHGFI_DISPLAYNAME | SHGFI_TYPENAME) != 0);
        QCOMPARE(QByteArray(info.szDisplayName), QFile::encodeName(name));
        QCOMPARE(QByteArray(info.szTypeName), QByteArray("Plain text document"));
    }

    void aNameThatIsNotUtf8IsLookedUpByItsBytes_data() {
        QTest::addColumn<bool>("strayFileExists");
        QTest::newRow("present") << true;
        QTest::newRow("only the file its name shows as") << false;
    }
    void aNameThatIsNotUtf8IsLookedUpByItsBytes() {
        QFETCH(bool, strayFileExists);
        // A lone E9 byte is not valid UTF-8. The other name holds EF BF BD, the encoded U+FFFD
        // that such a byte is shown as, so the two differ on disk but look alike.
        const QByteArray stray = QFile::encodeName(folder.path()) + "/page\xe9";
        const QByteArray shown = QFile::encodeName(folder.path()) + "/page\xef\xbf\xbd";
        // Both rows use the same folder, so the file of the row before may still be here.
        QFile::remove(PathFromNative(shown));
        QFile other(PathFromNative(shown));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("just words\n");
        other.close();
        if (strayFileExists) {
            QFile file;
            // Opened by its raw bytes, because a QString could not carry the E9 through. The QFile
            // owns the handle and closes it at the end of the block, before the lookup.
            const int handle = ::open(stray.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            file.write("<html><body>hi</body></html>");
        }
        SHFILEINFOA info;
        info.iIcon = 77;
        const quintptr list = SHGetFileInfoA(stray, 0, info, sizeof(info), PropertiesFlags);
        // Removed before the checks, since a failing QCOMPARE returns at once and would leave the
        // file behind for the next row.
        if (strayFileExists)
            ::unlink(stray.constData());
        QCOMPARE(list != 0, strayFileExists);
        if (!strayFileExists) {
            QCOMPARE(info.iIcon, 77);
            return;
        }
        QCOMPARE(QByteArray(info.szDisplayName), QByteArray("page\xe9"));
        QCOMPARE(QByteArray(info.szTypeName), QByteArray("HTML document"));
    }

    void aFailedLookupReturnsZeroAndLeavesTheIndexAlone_data() {
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<bool>("noIcon");
        QTest::addColumn<quint32>("size");
        QTest::newRow("no such file") << true << false << quint32(sizeof(SHFILEINFOA));
        QTest::newRow("no icon for the file") << false << true << quint32(sizeof(SHFILEINFOA));
        // 100 bytes cannot hold the record, whose name field alone takes more than 244.
        QTest::newRow("record too small") << false << false << quint32(100);
    }
    void aFailedLookupReturnsZeroAndLeavesTheIndexAlone() {
        QFETCH(bool, missingFile);
        QFETCH(bool, noIcon);
        QFETCH(quint32, size);
        class NoIcons : public QAbstractFileIconProvider {
        public:
            using QAbstractFileIconProvider::icon;
            QIcon icon(const QFileInfo&) const override { return QIcon(); }
        } none;
        if (noIcon)
            SetIconProvider(&none);
        const QByteArray path =
            missingFile ? QFile::encodeName(folder.filePath("missing.txt")) : Write("a.txt");
        SHFILEINFOA info;
        // An arbitrary mark: finding it again shows that the failed lookup did not write the
        // index.
        info.iIcon = 77;
        QCOMPARE(SHGetFileInfoA(path, 0, info, size, PropertiesFlags), quintptr(0));
        QCOMPARE(info.iIcon, 77);

        QImage surface(40, 40, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        // A failed lookup hands out list 0, so drawing with it must be refused and leave the
        // surface untouched.
        QVERIFY(!ImageList_Draw(0, info.iIcon, surface, 0, 0, ILD_TRANSPARENT));
        QCOMPARE(qAlpha(surface.pixel(0, 0)), 0);
        // The local provider dies with this function, so the shared one is put back first.
        SetIconProvider(&provider);
    }

    void drawingAnUnknownIndexDrawsNothing() {
        SHFILEINFOA info;
        const quintptr list =
            SHGetFileInfoA(Write("a.txt"), 0, info, sizeof(info), PropertiesFlags);
        QImage surface(40, 40, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        // One index far past the end and one below zero, both with a valid list.
        QVERIFY(!ImageList_Draw(list, 9999, surface, 0, 0, ILD_TRANSPARENT));
        QVERIFY(!ImageList_Draw(list, -1, surface, 0, 0, ILD_TRANSPARENT));
        QCOMPARE(qAlpha(surface.pixel(0, 0)), 0);
    }

    void theDesktopsIconsFallBackToOursWhereTheThemeHasNone() {
        // Without a provider of the test's own the desktop's icons are used, and a theme name that
        // does not exist leaves them nothing to offer for this suffix.
        SetIconProvider(nullptr);
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        SHFILEINFOA info;
        const quintptr list =
            SHGetFileInfoA(Write("odd.qqq"), 0, info, sizeof(info), PropertiesFlags);
        QVERIFY(list != 0);
        QImage surface(32, 32, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        QVERIFY(ImageList_Draw(list, info.iIcon, surface, 0, 0, ILD_TRANSPARENT));
        QImage ours = QIcon(QStringLiteral(":/icons/document.svg")).pixmap(32, 32).toImage();
        // QImage compares formats as well as pixels, so both sides are converted to the same one.
        QCOMPARE(surface.convertToFormat(QImage::Format_ARGB32),
                 ours.convertToFormat(QImage::Format_ARGB32));
    }
};

// QPixmap and QIcon need a GUI application object, which this macro creates.
QTEST_MAIN(tst_PropertiesDeclares)
#include "tst_PropertiesDeclares.moc"
