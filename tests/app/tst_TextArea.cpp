#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextCursor>

// How the main window's text area lays out and edits text, seen through its own interface.
class tst_TextArea : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;
    ClientTextArea* area = nullptr;

    // Where the caret stands, in pixels from the left, at a position of the text.
    int CaretLeftAt(int position) {
        QTextCursor cursor(area->document());
        cursor.setPosition(position);
        return area->cursorRect(cursor).left();
    }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        area = w->txtClientArea;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanup() { harness.reset(); }

    void aTabStandsEightBlanksWideInTheTextAreasFont_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("points");
        QTest::newRow("designed font") << QString() << 0.0f;
        QTest::newRow("designed face, larger") << QString() << 20.0f;
        QTest::newRow("another monospaced face") << "DejaVu Sans Mono" << 14.0f;
        QTest::newRow("a proportional face") << "DejaVu Serif" << 11.0f;
    }
    void aTabStandsEightBlanksWideInTheTextAreasFont() {
        QFETCH(QString, face);
        QFETCH(float, points);
        // The font changes after the text is in, as when the user applies new settings.
        area->SetText(QStringLiteral("\tx\n        x\n\t\tx\n") + QString(16, QLatin1Char(' ')) +
                      QStringLiteral("x"));
        if (!face.isEmpty())
            area->SetFontName(face);
        if (points > 0)
            area->SetFontSize(points);
        const double blank = QFontMetricsF(area->font()).horizontalAdvance(QLatin1Char(' '));
        QVERIFY(blank > 0);
        QVERIFY(CaretLeftAt(1) > CaretLeftAt(0));
        QVERIFY(qAbs(CaretLeftAt(1) - CaretLeftAt(11)) <= 1);
        QVERIFY(qAbs((CaretLeftAt(1) - CaretLeftAt(0)) - 8 * blank) <= 1);
        QVERIFY(qAbs(CaretLeftAt(15) - CaretLeftAt(33)) <= 1);
    }
};

QTEST_MAIN(tst_TextArea)
#include "tst_TextArea.moc"
