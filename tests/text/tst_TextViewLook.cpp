/*
 * Shows a text view through a shared fixture and checks its look from two sides: what the view
 * reports as colours, font and character boxes, and what it paints, read from an image of its
 * viewport. Each test calls Show with its own text first, since the later steps use the view it
 * sets up.
 */
#include "ViewFixture.h"
#include "platform/ColorValue.h"

#include <QFontInfo>

class tst_TextViewLook : public QObject {
    Q_OBJECT
    ViewFixture f;

    QColor Pixel(QPoint at) { return f.View->viewport()->grab().toImage().pixelColor(at); }

private Q_SLOTS:
    void theDesignedColoursAreTheDesktopsOwn();
    void desktopColoursFollowTheDesktopPalette();
    void anRgbBackgroundIsPainted();
    void theTextIsPaintedInTheForeColour();
    void aMissingFaceKeepsItsNameAndShowsMonospaced();
    void theFontSizeIsKeptAndChangesTheRows();
};

void tst_TextViewLook::theDesignedColoursAreTheDesktopsOwn() {
    QVERIFY(f.Show(QString()));
    QCOMPARE(f.View->BackColor(), SystemColorValue(SystemColor::WindowBackground));
    QCOMPARE(f.View->ForeColor(), SystemColorValue(SystemColor::WindowText));
}

void tst_TextViewLook::desktopColoursFollowTheDesktopPalette() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette original = QApplication::palette();
    QPalette desktop = original;
    desktop.setColor(QPalette::Base, QColor(10, 20, 30));
    desktop.setColor(QPalette::Window, QColor(10, 20, 30));
    QApplication::setPalette(desktop);
    const QColor expected =
        ColorFromValue(SystemColorValue(SystemColor::WindowBackground), QApplication::palette());
    QCOMPARE(f.View->palette().color(QPalette::Base), expected);
    // The bottom right corner is far from the three letters at the top left, so only background is
    // read there.
    QCOMPARE(Pixel(QPoint(f.View->viewport()->width() - 2, f.View->viewport()->height() - 2)),
             expected);
    QApplication::setPalette(original);
}

void tst_TextViewLook::anRgbBackgroundIsPainted() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    // Red sits in the lowest byte: 0xFF is QColor(255, 0, 0), and 0xFF00 in the next test is
    // green.
    f.View->SetBackColor(0x000000FF);
    QCOMPARE(f.View->BackColor(), 0x000000FF);
    QCOMPARE(Pixel(QPoint(f.View->viewport()->width() - 2, 2)), QColor(255, 0, 0));
}

void tst_TextViewLook::theTextIsPaintedInTheForeColour() {
    QVERIFY(f.Show(QStringLiteral("MMMM")));
    f.View->clearFocus();
    f.View->SetForeColor(0x0000FF00);
    const QImage image = f.View->viewport()->grab().toImage();
    bool green = false;
    const QRect box = f.View->CharacterRect(0);
    // Smoothed glyph edges may blend with the background, so one pixel of the pure colour anywhere
    // in the first character's box is enough.
    for (int y = box.top(); y <= box.bottom() && !green; ++y)
        for (int x = box.left(); x <= box.right() && !green; ++x)
            green = image.pixelColor(x, y) == QColor(0, 255, 0);
    QVERIFY(green);
}

void tst_TextViewLook::aMissingFaceKeepsItsNameAndShowsMonospaced() {
    QVERIFY(f.Show(QStringLiteral("iiii\nMMMM")));
    f.View->SetFontName(QStringLiteral("Fixedsys"));
    QCOMPARE(f.View->FontName(), QStringLiteral("Fixedsys"));
    QVERIFY(QFontInfo(f.View->font()).fixedPitch());
    // Narrow and wide letters take the same room.
    QCOMPARE(f.View->CharacterRect(4).x(), f.View->CharacterRect(9).x());
}

void tst_TextViewLook::theFontSizeIsKeptAndChangesTheRows() {
    QVERIFY(f.Show(QStringLiteral("a\nb")));
    f.View->SetFontSize(10.5f);
    QCOMPARE(f.View->FontSize(), 10.5f);
    f.View->SetFontSize(24);
    // Position 2 is the "b" that starts the second row, so its top lies one line spacing down.
    QCOMPARE(f.View->CharacterRect(2).y(), QFontMetrics(f.View->font()).lineSpacing());
}

QTEST_MAIN(tst_TextViewLook)
#include "tst_TextViewLook.moc"
