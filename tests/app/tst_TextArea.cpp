#include "AddressSpaceLimit.h"
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMimeData>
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

    // A text dragged over the text area and dropped, as from another application.
    void Drop(const QMimeData& data) {
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area->viewport(), &drop);
    }

private Q_SLOTS:
    void aDroppedTextIsInserted() {
        area->SetText(QStringLiteral("kept"));
        QMimeData data;
        data.setText(QStringLiteral("dropped "));
        Drop(data);
        QCOMPARE(area->Text(), QStringLiteral("dropped kept"));
    }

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

    // An edit too large for the memory left says so and leaves an editor that goes on working.
    void anEditThatRunsOutOfMemoryIsReportedAndTheEditorGoesOn_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Paste from the Edit menu") << true;
        QTest::newRow("a drop on the text area") << false;
    }
    void anEditThatRunsOutOfMemoryIsReportedAndTheEditorGoesOn() {
        QFETCH(bool, byMenu);
        area->SetText(QStringLiteral("kept"));
        const QString huge(4000000, QLatin1Char('\n'));
        harness->Platform.Clipboard = huge;
        QMimeData data;
        data.setText(huge);
        harness->Platform.ExpectMessage(QStringLiteral("Out Of Memory"), 1);
        {
            const AddressSpaceLimit limit(qint64(64) << 20);
            QVERIFY(limit.IsSet());
            if (byMenu)
                w->mnuPaste->trigger();
            else
                Drop(data);
        }
        QTRY_COMPARE(harness->Platform.Messages.size(), 1);
        QCOMPARE(harness->Platform.LastMessage().Style, 48);
        QVERIFY(harness->Platform.ScriptDone());
        area->SetText(QStringLiteral("after"));
        QTest::keyClicks(area, "more ");
        QCOMPARE(area->Text(), QStringLiteral("more after"));
    }
};

QTEST_MAIN(tst_TextArea)
#include "tst_TextArea.moc"
