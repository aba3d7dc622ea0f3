/*
 * Tests the Properties dialog through a real main window: what it shows for a document with no
 * file, for ordinary, read-only, unreadable and deleted files, and how its icon, layout and
 * closing behave. A typical test writes a file through the harness, binds the document to its
 * path, opens the dialog by the menu command and compares the labels with expected text. The
 * harness and window are built anew before each test and dropped after it, so files, scripted
 * answers and open dialogs don't carry over. The icon provider is the exception: it is set
 * globally, so the shared cleanup has to take it back.
 */
#include "DialogChecks.h"
#include "MainWindowHarness.h"
#include "dialogs/Declares.h"
#include "dialogs/PictureBox.h"
#include "dialogs/frmProperties.h"
#include "files/DocumentPaths.h"
#include "platform/NativePath.h"
#include "platform/Twips.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A provider that finds no icon for any file.
class NoIconProvider : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    // Overriding one overload of icon would hide the base class's other one, which the
    // using-declaration above keeps visible.
    QIcon icon(const QFileInfo&) const override { return QIcon(); }
};

// A provider whose every file icon is one opaque colour.
class SolidIconProvider : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo&) const override {
        // QIcon scales a pixmap down but not up, so the source must be at least as large as the
        // icon drawn: 64 covers a 32 pixel icon up to a total scale of 2.
        QPixmap square(64, 64);
        square.fill(Qt::red);
        return QIcon(square);
    }
};

// The coordinates are device pixels of the image, not logical widget units.
bool IsOpaque(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 255;
}

// What the box paints, over a transparent background, at the screen's pixel ratio.
QImage Painted(PictureBox* box) {
    const qreal ratio = box->devicePixelRatioF();
    // The size is in device pixels: a box 32 wide at ratio 2 gives an image 64 wide. Setting the
    // ratio on the image afterwards lets render keep working in logical units.
    QImage image(box->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Empty flags replace the default ones, which would draw the window background and hide the
    // transparency that the callers test for.
    box->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Whether nothing at all is drawn in the box.
bool PictureIsEmpty(PictureBox* box) {
    // A pixel with even slight alpha counts as drawn, so a faint or half-transparent picture isn't
    // taken for an empty box.
    const QImage image = Painted(box);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Expected times are built with the default locale, so the comparisons don't depend on the date
// format of the machine running the tests.
QString ShortDateTime(const QDateTime& time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

class tst_Properties : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Borrowed from the harness, so it is valid only from init until the harness is reset.
    frmMainForm* w = nullptr;

    // Sets the document's path directly, without going through a file dialog. An empty path clears
    // the document instead.
    void Bind(const QString& path) {
        if (path.isEmpty())
            w->document().Clear();
        else
            w->document().Bind(path, FileTitleOf(path));
    }
    // Chooses File > Properties as the user does.
    frmProperties* Open() {
        // trigger() does nothing on a disabled action, so the File menu's own handler has to run
        // first, as it does when the user opens the menu.
        w->mnuFile_Click();
        w->mnuProperties->trigger();
        return w->propertiesDialog;
    }
    // The order matters: tests compare the whole list and address it by index, with the file name
    // at 0 and the location at 2.
    QStringList Values(const frmProperties* d) {
        return {d->lblFileName->text(), d->lblType->text(),    d->txtLocation->text(),
                d->lblSize->text(),     d->lblDOSName->text(), d->lblCreated->text(),
                d->lblModified->text(), d->lblAccessed->text()};
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // The test providers are locals of their test function and already destroyed here, so the
        // pointer to them is cleared first. It also comes before the check below, which returns
        // from cleanup when it fails.
        Declares::SetIconProvider(nullptr);
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void anUntitledDocumentShowsTheFixedCaptionsOnly() {
        w->mnuProperties_Click(); // the menu item is disabled; Ctrl+P is the only other way
        frmProperties* d = w->propertiesDialog;
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Properties"));
        const QStringList captions = {d->Label1->text(), d->Label2->text(), d->Label3->text(),
                                      d->Label4->text(), d->Label5->text(), d->Label6->text(),
                                      d->Label7->text(), d->Label8->text(), d->chkReadOnly->text(),
                                      d->cmdOk->text()};
        QCOMPARE(captions,
                 QStringList({"Type:", "Location:", "Size:", "MS-DOS Name:", "Created:",
                              "Modified:", "Accessed:", "Attributes:", "Read-only", "OK"}));
        QCOMPARE(Values(d), QStringList(8, QString()));
        QVERIFY(PictureIsEmpty(d->picIcon));
        QVERIFY(!d->chkReadOnly->isChecked());
        QVERIFY(!d->chkReadOnly->isEnabled());
    }

    void everyFixedCaptionFitsItsControl() {
        w->mnuProperties_Click();
        frmProperties* d = w->propertiesDialog;
        // An empty result means every listed control fits; otherwise the text becomes the failure
        // message.
        const QString cut =
            ControlNotFitting(d, {d->Label1, d->Label2, d->Label3, d->Label4, d->Label5, d->Label6,
                                  d->Label7, d->Label8, d->chkReadOnly});
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void withAFontThatFitsTheControlsTakeTheirDesignedPlaces() {
        {
            // The small font object lives only while the dialog is being created; the block
            // destroys it before any geometry is read.
            const ApplicationFontSize small(4);
            w->mnuProperties_Click();
        }
        frmProperties* d = w->propertiesDialog;
        // Takes a rectangle in the design's units and converts it to pixels for this dialog, so
        // the expectations below aren't tied to one screen resolution.
        const auto at = [d](double left, double top, double width, double height) {
            return DesignedPixels(d, QRectF(left, top, width, height));
        };
        QCOMPARE(d->size(), at(0, 0, 4335, 5325).size());
        QCOMPARE(d->picIcon->geometry(), at(180, 120, 480, 480));
        QCOMPARE(d->txtLocation->geometry(), at(1080, 1440, 3015, 285));
        QCOMPARE(d->Label4->geometry(), at(120, 2520, 1335, 255));
        QCOMPARE(d->chkReadOnly->geometry(), at(1560, 4280, 1095, 255));
        QCOMPARE(d->cmdOk->geometry(), at(1560, 4800, 1215, 375));
    }

    void aBoundFileShowsItsFacts() {
        const QString path = harness->WriteFile(QStringLiteral("notes.txt"), QByteArray(1152, 'a'));
        const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
        const QDateTime accessed(QDate(2022, 7, 8), QTime(9, 10, 11));
        {
            // The times are set after the contents are written, since writing would change them
            // again. setFileTime needs an open file, and the block closes it before the dialog
            // looks at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
            QVERIFY(file.setFileTime(accessed, QFileDevice::FileAccessTime));
        }
        // Not every file system records a creation time. Where there is none this is invalid, and
        // the label is expected to be empty.
        const QDateTime created = QFileInfo(path).birthTime();
        Bind(path);

        frmProperties* d = Open();
        QVERIFY(d);
        QCOMPARE(d->lblFileName->text(), QStringLiteral("notes.txt"));
        QCOMPARE(d->lblType->text(), QStringLiteral("Plain text document"));
        QCOMPARE(d->txtLocation->text(), harness->Folder.path());
        // 1152 / 1024 is exactly 1.125, so this also pins the last digit: the text must be 1.12,
        // not 1.13.
        QCOMPARE(d->lblSize->text(), QStringLiteral("1.12 KB (1152 Bytes)"));
        QCOMPARE(d->lblDOSName->text(), QStringLiteral("notes.txt"));
        QCOMPARE(d->lblModified->text(), ShortDateTime(modified));
        QCOMPARE(d->lblAccessed->text(), ShortDateTime(accessed));
        QCOMPARE(d->lblCreated->text(), created.isValid() ? ShortDateTime(created) : QString());
        QVERIFY(!d->chkReadOnly->isChecked());
        QVERIFY(!PictureIsEmpty(d->picIcon));
    }

    void aNameThatIsNotUtf8ShowsItsOwnFactsWithTheReplacementCharacter_data() {
        QTest::addColumn<bool>("gone");
        QTest::newRow("present") << false;
        QTest::newRow("gone since it was opened") << true;
    }
    void aNameThatIsNotUtf8ShowsItsOwnFactsWithTheReplacementCharacter() {
        // Byte E9 opens a three-byte UTF-8 sequence, but no continuation byte follows it in either
        // name below, so it can't be decoded and is shown as U+FFFD.
        QFETCH(bool, gone);
        // Beside it lies the file its name shows as, in the folder its folder shows as.
        const QString folder = harness->PathOf(PathFromNative("d\xe9"));
        const QString shownFolder = harness->PathOf(QStringLiteral("d\uFFFD"));
        // The system calls get the native bytes of the path, so they reach exactly the folder
        // meant and not its lookalike.
        QVERIFY(::mkdir(NativePath(folder).constData(), 0755) == 0);
        QVERIFY(::mkdir(NativePath(shownFolder).constData(), 0755) == 0);
        const QString path = folder + QLatin1Char('/') + PathFromNative("caf\xe9.txt");
        QVERIFY(WriteBytes(path, QByteArray(1152, 'a')));
        QVERIFY(::chmod(NativePath(path).constData(), 0444) == 0);
        // The lookalike differs in size, 3 bytes against 1152. If the dialog looked files up by
        // the displayed name, it would show the wrong size, or show facts at all in the row where
        // the real file is gone.
        QVERIFY(WriteBytes(shownFolder + QStringLiteral("/caf\uFFFD.txt"), "abc"));
        // Deleting needs write permission on the folder, not on the file, so mode 0444 doesn't
        // stop it.
        if (gone)
            QVERIFY(::unlink(NativePath(path).constData()) == 0);
        Bind(path);

        frmProperties* d = Open();
        QCOMPARE(d->lblFileName->text(), QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(d->txtLocation->text(), shownFolder);
        QCOMPARE(d->lblSize->text(), gone ? QString() : QStringLiteral("1.12 KB (1152 Bytes)"));
        QCOMPARE(d->lblType->text(), gone ? QString() : QStringLiteral("Plain text document"));
        QCOMPARE(d->lblDOSName->text(), gone ? QString() : QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(d->chkReadOnly->isChecked(), !gone);
        QCOMPARE(PictureIsEmpty(d->picIcon), gone);
    }

    void theLocationCanBeSelectedButNotChanged() {
        Bind(harness->WriteFile(QStringLiteral("a.txt"), "abc"));
        frmProperties* d = Open();
        d->txtLocation->selectAll();
        QCOMPARE(d->txtLocation->selectedText(), harness->Folder.path());
        // The whole text is still selected, so in an editable field this key would replace the
        // path with "x".
        QTest::keyClicks(d->txtLocation, QStringLiteral("x"));
        QCOMPARE(d->txtLocation->text(), harness->Folder.path());
    }

    void aReadOnlyFileIsShownCheckedAndKeepsItsPermissions() {
        const QString path = harness->WriteFile(QStringLiteral("locked.txt"), "abc");
        const auto readOnly =
            QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        const QFileInfo before(path);
        Bind(path);

        frmProperties* d = Open();
        QVERIFY(d->chkReadOnly->isChecked());
        QVERIFY(!d->chkReadOnly->isEnabled());
        // Tries both ways of toggling a check box, mouse and space bar; being disabled, it must
        // ignore them.
        QTest::mouseClick(d->chkReadOnly, Qt::LeftButton);
        QTest::keyClick(d->chkReadOnly, Qt::Key_Space);
        QVERIFY(d->chkReadOnly->isChecked());

        const QFileInfo after(path);
        QCOMPARE(after.permissions(), before.permissions());
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(after.size(), before.size());
    }

    void aFileGoneSinceItWasOpenedNamesItAndLeavesItsFactsEmpty_data() {
        QTest::addColumn<bool>("folderGoneToo");
        QTest::newRow("file deleted") << false;
        QTest::newRow("folder deleted") << true;
    }
    void aFileGoneSinceItWasOpenedNamesItAndLeavesItsFactsEmpty() {
        QFETCH(bool, folderGoneToo);
        const QString folder = harness->PathOf(QStringLiteral("docs"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/gone.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        // The path is bound while the file still exists and the file is removed before the dialog
        // opens, so the dialog meets a path that was good when the document got it.
        Bind(path);
        if (folderGoneToo)
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QFile::remove(path));

        frmProperties* d = Open();
        QVERIFY(d && d->isVisible());
        // Only the two values that can be taken from the path itself are expected; the other six
        // need the file.
        QStringList expected(8, QString());
        expected[0] = QStringLiteral("gone.txt");
        expected[2] = folder;
        QCOMPARE(Values(d), expected);
        QVERIFY(PictureIsEmpty(d->picIcon));
        QVERIFY(!d->chkReadOnly->isChecked());
        // The missing file must cause no message, and the document must stay bound to its path.
        QVERIFY(harness->Platform.Messages.isEmpty());
        QCOMPARE(w->document().FullPathToFile(), path);
    }

    void aFileThatCannotBeReadStillShowsItsFacts() {
        const QString path = harness->WriteFile(QStringLiteral("secret.txt"), "abcd");
        // Size and times can be queried without read permission on the file itself, so removing
        // every permission must not blank them.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        Bind(path);
        frmProperties* d = Open();
        QCOMPARE(d->lblFileName->text(), QStringLiteral("secret.txt"));
        QCOMPARE(d->lblType->text(), QStringLiteral("Plain text document"));
        QCOMPARE(d->lblSize->text(), QStringLiteral("4 Bytes"));
        QVERIFY(!d->lblModified->text().isEmpty());
        QVERIFY(d->chkReadOnly->isChecked()); // nobody may write it
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    }

    void aFailedIconLookupLeavesTheBoxEmptyAndShowsTheOtherFacts() {
        const NoIconProvider noIcons;
        Declares::SetIconProvider(&noIcons);
        Bind(harness->WriteFile(QStringLiteral("page.html"), "<p>hi</p>"));

        frmProperties* d = Open();
        QVERIFY(PictureIsEmpty(d->picIcon));
        QCOMPARE(d->lblFileName->text(), QStringLiteral("page.html"));
        QCOMPARE(d->lblType->text(), QStringLiteral("HTML document"));
        QCOMPARE(d->lblSize->text(), QStringLiteral("9 Bytes"));
        QVERIFY(!d->lblModified->text().isEmpty());
    }

    void theIconIsDrawnAtTheTopLeftAtTheLargeIconSize() {
        const SolidIconProvider solid;
        Declares::SetIconProvider(&solid);
        Bind(harness->WriteFile(QStringLiteral("a.txt"), "abc"));

        frmProperties* d = Open();
        const QImage image = Painted(d->picIcon);
        // The large icon is 32 pixels at 96 dpi, scaled by font resolution and then by pixel
        // ratio: 120 dpi at ratio 1 gives 40, and 96 dpi at ratio 2 gives 64.
        const int side = int(std::lround(32 * LogicalDpi(d) / 96.0 * image.devicePixelRatio()));
        QVERIFY(image.width() >= side && image.height() >= side);
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::red));
        // With the corner at 0, 0 already red, an opaque pixel at the opposite corner shows that
        // the icon reaches its full size.
        QVERIFY(IsOpaque(image, side - 1, side - 1));
        // The pixels just past the icon exist only if the box is larger than it. Where they do,
        // they must not be opaque, or the icon was drawn too large or shifted.
        if (image.width() > side && image.height() > side) {
            QVERIFY(!IsOpaque(image, side, side));
            QVERIFY(!IsOpaque(image, side, 0));
        }
    }

    void choosingTheCommandAgainBringsTheOpenDialogBackWithItsFirstFacts() {
        const QString first = harness->WriteFile(QStringLiteral("first.txt"), "0123456789");
        Bind(first);
        frmProperties* d = Open();
        QCOMPARE(d->lblSize->text(), QStringLiteral("10 Bytes"));

        // Both the file on disk and the bound document change while the dialog is open. Rereading
        // the first file would show 2000 bytes and following the document would show 3, so "10
        // Bytes" proves that neither happened.
        harness->WriteFile(QStringLiteral("first.txt"), QByteArray(2000, 'x'));
        Bind(harness->WriteFile(QStringLiteral("second.txt"), "abc"));
        // The same pointer means the existing dialog was reused and no second one was created.
        QCOMPARE(Open(), d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->lblFileName->text(), QStringLiteral("first.txt"));
        QCOMPARE(d->lblSize->text(), QStringLiteral("10 Bytes"));
    }

    void okEnterEscAndTheCloseBoxUnloadTheDialog_data() { AddClosingWays(); }
    void okEnterEscAndTheCloseBoxUnloadTheDialog() {
        QFETCH(int, way);
        Bind(harness->WriteFile(QStringLiteral("a.txt"), "abc"));
        frmProperties* d = Open();
        CloseTheWay(way, d, d->cmdOk);
        // The dialog may be destroyed only once the event loop runs, so the pointer is polled
        // until it becomes null rather than checked once.
        QTRY_VERIFY(!w->propertiesDialog);
    }
};

// Supplies a main that creates the application object widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Properties)
#include "tst_Properties.moc"
