/*
 * Runs the text view at a scale factor of two and checks that glyphs are rasterised in device
 * pixels and that a mouse position still maps to the right character. Each test fills the shared
 * fixture through Show first.
 */
#include "ViewFixture.h"

#include <numeric>

// The view on a screen of two device pixels to the logical pixel.
class tst_TextViewHighDpi : public QObject {
    Q_OBJECT
    ViewFixture f;

private Q_SLOTS:
    void textIsPaintedAtTheScreensResolution();
    void aClickFindsItsCharacter();
};

void tst_TextViewHighDpi::textIsPaintedAtTheScreensResolution() {
    QVERIFY(f.Show(QStringLiteral("MMMM")));
    QCOMPARE(f.View->devicePixelRatio(), 2.0);
    f.View->clearFocus();
    const QImage image = f.View->viewport()->grab().toImage();
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.height(), 2 * f.View->viewport()->height());
    // The text covers device pixels in rows of its own, not doubled logical ones.
    const QRect box = f.View->CharacterRect(0);
    QList<int> ink;
    for (int y = 2 * box.top(); y < 2 * box.bottom(); ++y) {
        int count = 0;
        for (int x = 2 * box.left(); x < 2 * box.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
        ink << count;
    }
    bool differs = false;
    // Rows are compared in pairs, 0 with 1, 2 with 3; an image doubled from logical pixels would
    // have equal counts in each.
    for (qsizetype y = 0; y + 1 < ink.size(); y += 2)
        differs |= ink[y] != ink[y + 1];
    QVERIFY(std::accumulate(ink.begin(), ink.end(), 0) > 0);
    QVERIFY(differs);
}

void tst_TextViewHighDpi::aClickFindsItsCharacter() {
    QVERIFY(f.Show(QStringLiteral("abc\ndef")));
    const QRect box = f.View->CharacterRect(5);
    QTest::mouseClick(f.View->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + 1, box.center().y()));
    QCOMPARE(f.View->Caret(), 5);
}

int main(int argc, char* argv[]) {
    // Qt reads this while constructing the application, so it must be set first, which is why main
    // is written out.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_TextViewHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TextViewHighDpi.moc"
