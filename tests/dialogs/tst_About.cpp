/*
 * Checks the About dialog as the main window opens it: captions, layout, colours, links and the
 * ways of closing. Before a test, init builds a window and opens the dialog through its menu
 * action; links that are clicked end up in a list on the harness's platform, which the tests
 * compare. Tests of the designed places close that dialog, wait until it is gone and open another
 * under a small font. On the way out, cleanup also requires that the scripted answers were used.
 */
#include "BuildInfo.h"
#include "DialogChecks.h"
#include "MainWindowHarness.h"
#include "dialogs/ClickLabel.h"
#include "dialogs/frmAbout.h"
#include "platform/ColorValue.h"
#include "platform/Twips.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance of an sRGB colour: each channel is made linear, then weighted by how
    // bright the eye sees it. The weights add up to 1, so white gives 1 and black 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // Ordering the two makes the result independent of which colour is the text. White on black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_About : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;
    // A plain copy of the window's pointer. It does not turn null when the dialog is unloaded, so
    // tests that close the dialog check w->aboutDialog for that.
    frmAbout* d = nullptr;

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        w->mnuAbout->trigger();
        d = w->aboutDialog;
        QVERIFY(d && d->isVisible());
    }
    void cleanup() {
        // Has to come before the reset, as the platform belongs to the harness.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void showsTheNameWithTheBuildsVersionAndTheAuthor() {
        QCOMPARE(d->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(d->Label2->text(), QStringLiteral("Tyloran v%1.%2.%3")
                                        .arg(TYLORAN_VERSION_MAJOR)
                                        .arg(TYLORAN_VERSION_MINOR)
                                        .arg(TYLORAN_VERSION_PATCH));
        QCOMPARE(d->Label1->text(), QStringLiteral("Designed and developed by:"));
        QCOMPARE(d->Label3->text(), QStringLiteral(TYLORAN_AUTHOR_NAME));
        QCOMPARE(d->lblLabel1->text(), QStringLiteral("E-mail:"));
        QCOMPARE(d->lblLabel2->text(), QStringLiteral("Website:"));
        QCOMPARE(d->cmdOk->text(), QStringLiteral("&Ok"));
        // The label shows the bare address; the mailto: prefix is added when it is clicked.
        QVERIFY(!d->lblEmail->text().contains(QLatin1Char(':')));
        QVERIFY(d->lblWebsite->text().startsWith(QLatin1String("https://")));
    }

    void everyFixedCaptionFitsItsControl() {
        // ControlNotFitting gives an empty text when the controls fit; otherwise its text becomes
        // the failure message.
        const QString cut =
            ControlNotFitting(d, {d->Label1, d->Label2, d->lblLabel1, d->lblLabel2});
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        // Each caption's text ends before the value beside it begins.
        const auto textEnd = [](const QWidget* c) { return c->x() + c->sizeHint().width(); };
        QVERIFY(textEnd(d->lblLabel1) <= d->lblEmail->x());
        QVERIFY(textEnd(d->lblLabel2) <= d->lblWebsite->x());
        QVERIFY(textEnd(d->Label1) <= d->Label3->x());
    }

    void withAFontThatFitsTheControlsTakeTheirDesignedPlaces() {
        // The dialog from init was laid out for the normal font. Unloading takes a moment, and
        // while the old dialog exists the command would bring that one back, so the test waits for
        // it to go.
        d->close();
        QTRY_VERIFY(!w->aboutDialog);
        {
            // The font is small while the dialog is built, which keeps the layout from being
            // enlarged to fit its captions.
            const ApplicationFontSize small(4);
            w->mnuAbout_Click();
        }
        d = w->aboutDialog;
        // Copies the pointer into the lambda, since a member cannot be captured by its name alone.
        const auto at = [dialog = d](double left, double top, double width, double height) {
            return DesignedPixels(dialog, QRectF(left, top, width, height));
        };
        QCOMPARE(d->size(), at(0, 0, 5175, 2805).size());
        QCOMPARE(d->Image1->geometry(), at(360, 240, 480, 480));
        QCOMPARE(d->lblEmail->geometry(), at(915, 1320, 1905, 255));
        QCOMPARE(d->cmdOk->geometry(), at(3960, 1560, 975, 355));
        QCOMPARE(d->Label6->geometry(), at(120, 2280, 4935, 405));
    }

    void theBoxLinesStandAtTheirDesignedEnds_data() {
        QTest::addColumn<QString>("name");
        // The two ends of the line in twips, not its position and size.
        QTest::addColumn<QLineF>("twips");
        QTest::newRow("Line1") << "Line1" << QLineF(1070, 340, 1070, 620);
        QTest::newRow("Line3") << "Line3" << QLineF(1080, 610, 2770, 610);
        QTest::newRow("Line6") << "Line6" << QLineF(120, 2160, 5040, 2160);
        QTest::newRow("Line8") << "Line8" << QLineF(5040, 120, 5040, 2170);
    }
    void theBoxLinesStandAtTheirDesignedEnds() {
        QFETCH(QString, name);
        QFETCH(QLineF, twips);
        d->close();
        QTRY_VERIFY(!w->aboutDialog);
        {
            const ApplicationFontSize small(4);
            w->mnuAbout_Click();
        }
        const QWidget* line = w->aboutDialog->findChild<QWidget*>(name);
        QVERIFY(line);
        // DesignedPixels converts rectangles, so each end goes in as a rectangle without size and
        // comes back as its top left corner.
        const QPoint from = DesignedPixels(w->aboutDialog, QRectF(twips.p1(), QSizeF())).topLeft();
        const QPoint to = DesignedPixels(w->aboutDialog, QRectF(twips.p2(), QSizeF())).topLeft();
        // The line's widget covers both ends and little more.
        const QRect around = QRect(from, to).normalized();
        // QRect counts both corners as inside, so a vertical line gives a rectangle one pixel wide
        // and its widget may be at most five wide.
        QVERIFY(line->geometry().contains(around));
        QVERIFY(line->width() <= around.width() + 4);
        QVERIFY(line->height() <= around.height() + 4);
    }

    void theTitleBandHasTheDesktopsTitleBarColours() {
        const QPalette colors = QApplication::palette();
        QCOMPARE(d->Label2->palette().color(QPalette::Window),
                 ColorFromValue(SystemColorValue(SystemColor::InactiveTitleBar), colors));
        QCOMPARE(d->Label2->palette().color(QPalette::WindowText),
                 ColorFromValue(SystemColorValue(SystemColor::WindowBackground), colors));
        // Without this, a label does not paint its Window colour, and the palette checks above
        // would hold for a band nobody sees.
        QVERIFY(d->Label2->autoFillBackground());
        // On the scale from 1 to 21, at least 3 is asked for, whatever colours the desktop
        // supplies.
        QVERIFY(Contrast(d->Label2->palette().color(QPalette::Window),
                         d->Label2->palette().color(QPalette::WindowText)) >= 3);
        QVERIFY(d->Label2->font().bold());
        QVERIFY(d->Label2->font().underline());
    }

    void theAddressesAreBlueUnderlinedLinksWithTheHandPointer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link");
        QTest::newRow("lblEmail") << "lblEmail" << true;
        QTest::newRow("lblWebsite") << "lblWebsite" << true;
        QTest::newRow("lblLabel1") << "lblLabel1" << false;
        QTest::newRow("lblLabel2") << "lblLabel2" << false;
    }
    void theAddressesAreBlueUnderlinedLinksWithTheHandPointer() {
        QFETCH(QString, name);
        QFETCH(bool, link);
        const QLabel* label = d->findChild<QLabel*>(name);
        QVERIFY(label);
        // Compares two truths, so the plain caption rows also check that those labels are not
        // blue.
        QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(0, 0, 255), link);
        QCOMPARE(label->font().underline(), link);
        QCOMPARE(label->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void clickingTheEmailAddressStartsAMailToIt() {
        QTest::mouseClick(d->lblEmail, Qt::LeftButton);
        // The whole list is compared, so opening the address twice would fail as well.
        QCOMPARE(harness->Platform.AddressesOpened,
                 QStringList{QStringLiteral("mailto:" TYLORAN_AUTHOR_EMAIL)});
        QVERIFY(w->aboutDialog && d->isVisible());
    }

    void clickingTheWebsiteOpensItsWholeAddress() {
        QTest::mouseClick(d->lblWebsite, Qt::LeftButton);
        QCOMPARE(harness->Platform.AddressesOpened,
                 QStringList{QStringLiteral(TYLORAN_AUTHOR_WEBSITE)});
        QVERIFY(w->aboutDialog && d->isVisible());
    }

    void clicksElsewhereOpenNothing() {
        // The casts give the list one element type; the labels are not all of the same class.
        for (QWidget* other :
             {static_cast<QWidget*>(d->lblLabel1), static_cast<QWidget*>(d->lblLabel2),
              static_cast<QWidget*>(d->Label2), static_cast<QWidget*>(d->Label3)})
            QTest::mouseClick(other, Qt::LeftButton);
        // A press that leaves the link before it is released is no click.
        QTest::mousePress(d->lblEmail, Qt::LeftButton);
        // The position is relative to the label, so (-5, -5) lies outside it.
        QTest::mouseRelease(d->lblEmail, Qt::LeftButton, {}, QPoint(-5, -5));
        QVERIFY(harness->Platform.AddressesOpened.isEmpty());
    }

    void choosingTheCommandAgainBringsTheOpenDialogBack() {
        w->mnuAbout->trigger();
        QCOMPARE(w->aboutDialog.data(), d);
        // Counts the window's children too, since a second dialog could exist unseen beside the
        // one the pointer names.
        QCOMPARE(w->findChildren<frmAbout*>().size(), 1);
    }

    void okEnterEscAndTheCloseBoxUnloadTheDialog_data() { AddClosingWays(); }
    void okEnterEscAndTheCloseBoxUnloadTheDialog() {
        QFETCH(int, way);
        CloseTheWay(way, d, d->cmdOk);
        // Closing hides the dialog first and unloads it later, hence the wait.
        QTRY_VERIFY(!w->aboutDialog);
    }
};

// The moc output follows the class because the class is declared in this .cpp file.
QTEST_MAIN(tst_About)
#include "tst_About.moc"
