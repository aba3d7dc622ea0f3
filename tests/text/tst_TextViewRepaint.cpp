#include "ViewFixture.h"

#include <QScreen>

// An edit repaints only the rows it reaches; what the screen then shows must be what a full
// paint of the view shows.
class tst_TextViewRepaint : public QObject {
    Q_OBJECT
    ViewFixture f;

    // The viewport as the screen holds it, after the pending paints.
    QImage OnScreen() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QWidget* surface = f.View->viewport();
        const QPoint at = surface->mapTo(f.View->window(), QPoint(0, 0));
        const QPixmap window = f.View->screen()->grabWindow(f.View->window()->winId());
        return window.copy(QRect(at, surface->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Painted() {
        return f.View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private Q_SLOTS:
    void initTestCase() {
        // A blinking caret would make two pictures of one state differ.
        QApplication::setCursorFlashTime(0);
    }
    void theScreenShowsTheTextAfterAnEdit_data();
    void theScreenShowsTheTextAfterAnEdit();
    void theScreenShowsTheTextAfterAProgramsEdit_data();
    void theScreenShowsTheTextAfterAProgramsEdit();
};

namespace {
// Words of one to nine letters: rows keep room, so a word pushed down stops a row or two on.
QString Ragged(qsizetype length) {
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QString(1 + i % 9, QChar(u'a' + i % 26)) + u' ';
    return text;
}
} // namespace

void tst_TextViewRepaint::theScreenShowsTheTextAfterAnEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("scrolled"); // rows scrolled down after placing the caret
    const QString wrapped = LongLine(60) + QStringLiteral("\nnext\nlines");
    const QString ragged = Ragged(1000 * 1000);
    QTest::newRow("typing in a short line") << NumberedLines(50) << 12 << "xyz" << 0 << 0 << 0;
    QTest::newRow("typing that wraps its line") << wrapped << 20 << "abcdefghijklm" << 0 << 0 << 0;
    QTest::newRow("erasing that unwraps its line")
        << wrapped << 28 << "" << int(Qt::Key_Backspace) << 10 << 0;
    QTest::newRow("delete at the start of a wrapped row")
        << wrapped << 24 << "" << int(Qt::Key_Delete) << 3 << 0;
    QTest::newRow("backspace joining lines")
        << NumberedLines(50) << 14 << "" << int(Qt::Key_Backspace) << 2 << 0;
    QTest::newRow("return splitting a line")
        << NumberedLines(50) << 10 << "" << int(Qt::Key_Return) << 2 << 0;
    QTest::newRow("typing at the top of a line of megabytes")
        << LongLine(1000 * 1000) << 3 << "xyzxyzxyzxyz" << 0 << 0 << 0;
    QTest::newRow("erasing at the top of a line of megabytes")
        << LongLine(1000 * 1000) << 40 << "" << int(Qt::Key_Backspace) << 8 << 0;
    QTest::newRow("typing in the middle of the screen in a line of megabytes")
        << LongLine(1000 * 1000) << 150 << "xyzxyzxyzxyz" << 0 << 0 << 0;
    QTest::newRow("erasing in the middle of the screen in a line of megabytes")
        << LongLine(1000 * 1000) << 150 << "" << int(Qt::Key_Backspace) << 8 << 0;
    QTest::newRow("typing that pushes words down in a line of megabytes")
        << ragged << 150 << "xyzxyzxyzxyzxyzxyzxyz" << 0 << 0 << 0;
    QTest::newRow("erasing that pulls words up in a line of megabytes")
        << ragged << 170 << "" << int(Qt::Key_Backspace) << 20 << 0;
    QTest::newRow("typing above the next segment of a line of megabytes")
        << LongLine(1000 * 1000) << 4000 << "xyzxyzxyzxyz" << 0 << 0 << 5;
}

void tst_TextViewRepaint::theScreenShowsTheTextAfterAnEdit() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, scrolled);
    QVERIFY(f.Show(text, 200, 200));
    f.View->SetSelection(caret, caret);
    for (int i = 0; i < scrolled; ++i)
        f.View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(OnScreen(), Painted());
    for (QChar c : typed) {
        QTest::keyClicks(f.View.get(), QString(c));
        QCOMPARE(OnScreen(), Painted());
    }
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(f.View.get(), Qt::Key(key));
        QCOMPARE(OnScreen(), Painted());
    }
}

void tst_TextViewRepaint::theScreenShowsTheTextAfterAProgramsEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("inserted");
    const QString ragged = Ragged(1000 * 1000);
    QTest::newRow("a long insertion at the caret")
        << ragged << 150 << 150 << 0 << QStringLiteral("one two three four five six seven");
    QTest::newRow("a replacement at the caret") << ragged << 150 << 140 << 10 << "a";
    QTest::newRow("an insertion above the caret") << ragged << 250 << 130 << 0 << "xyz uvw";
    QTest::newRow("a removal above the caret") << ragged << 250 << 130 << 9 << "";
    QTest::newRow("an insertion below the caret") << ragged << 130 << 250 << 0 << "xyz uvw";
}

void tst_TextViewRepaint::theScreenShowsTheTextAfterAProgramsEdit() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(QString, inserted);
    QVERIFY(f.Show(text, 200, 200));
    f.View->SetSelection(caret, caret);
    QCOMPARE(OnScreen(), Painted());
    f.View->Replace(position, length, inserted);
    QCOMPARE(OnScreen(), Painted());
}

QTEST_MAIN(tst_TextViewRepaint)
#include "tst_TextViewRepaint.moc"
