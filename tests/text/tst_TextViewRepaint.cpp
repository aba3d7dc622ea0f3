/*
 * Compares two pictures of a text view's viewport: one taken from the screen, built up by the
 * partial repaints of the edits, and one rendered afresh as a whole. A difference means that an
 * edit left stale pixels. Tests that need a settled start compare the two before the first edit,
 * then again after a key or a replacement. Two further tests watch paint events with an event
 * filter, to show that the repaint stays small. Each data row shows its own text in the one shared
 * fixture.
 */
#include "ViewFixture.h"

#include <QPaintEvent>
#include <QRandomGenerator>
#include <QScreen>

// An edit repaints only the rows it reaches; what the screen then shows must be what a full
// paint of the view shows.
class tst_TextViewRepaint : public QObject {
    Q_OBJECT
    ViewFixture f;

    // The viewport as the screen holds it, after the pending paints.
    QImage OnScreen() {
        // Handling one event can post another, such as an update request, so the queue is run
        // several times before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QWidget* surface = f.View->viewport();
        // The grab holds the whole window, so the viewport is cut out at its place in it.
        const QPoint at = surface->mapTo(f.View->window(), QPoint(0, 0));
        const QPixmap window = f.View->screen()->grabWindow(f.View->window()->winId());
        return window.copy(QRect(at, surface->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // Renders the viewport into a picture of its own. This leaves the screen as it was, so it
    // cannot mend a missed repaint, but it does send the viewport a paint event for the whole
    // area.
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
    void typingInAWordRepaintsItsRowFromTheChangeOn_data();
    void typingInAWordRepaintsItsRowFromTheChangeOn();
    void typingPaintsNothingUnderTheText();
    void randomTypingShowsWhatAFullPaintShows_data();
    void randomTypingShowsWhatAFullPaintShows();
};

namespace {
// Words of one to nine letters: rows keep room, so a word pushed down stops a row or two on.
QString Ragged(qsizetype length) {
    // The text starts a bb ccc dddd; nine words with their blanks take 54 characters, then the
    // lengths start again while the letters go on. The result is at least length long, at most
    // nine characters longer, and ends with a blank when length is above 0.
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
    // Position 150 is two rounds of 54 and 42 more, inside the word of eight letters that starts
    // at 143. The 21 letters typed there grow it to 29.
    QTest::newRow("typing that pushes words down in a line of megabytes")
        << ragged << 150 << "xyzxyzxyzxyzxyzxyzxyz" << 0 << 0 << 0;
    QTest::newRow("erasing that pulls words up in a line of megabytes")
        << ragged << 170 << "" << int(Qt::Key_Backspace) << 20 << 0;
    const QString words = Words(400) + QStringLiteral("\nnext");
    QTest::newRow("typing inside a word of a wrapped line") << words << 130 << "qz" << 0 << 0 << 0;
    QTest::newRow("typing blanks inside a word of a wrapped line")
        << words << 131 << " q  " << 0 << 0 << 0;
    // Combining marks join the letter before the caret, so the picture changes left of where the
    // text does.
    QTest::newRow("marks typed after a letter of a wrapped line")
        << words << 131 << "\u0301\u0308\u0327" << 0 << 0 << 0;
    QTest::newRow("typing at the start of a wrapped row") << words << 48 << "qqqq" << 0 << 0 << 0;
    QTest::newRow("erasing that pulls words back up")
        << words << 60 << "" << int(Qt::Key_Backspace) << 12 << 0;
    // A tab reaches to its stop, so what is typed before one changes its width and perhaps not the
    // place of what follows it.
    QTest::newRow("typing before tabs in a wrapped line")
        << QStringLiteral("ab\tcde\tf\t").repeated(20) << 31 << "qqq" << 0 << 0 << 0;
    // Right-to-left letters run against the rest of the row, so the place of a change on the row
    // no longer follows from its position alone.
    QTest::newRow("typing a right-to-left letter in a wrapped line")
        << words << 130 << "\u05d0\u05d1 q" << 0 << 0 << 0;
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
    // Shows that the start is right and lets the pending paints run, so that a later difference
    // comes from the edit.
    QCOMPARE(OnScreen(), Painted());
    // Compared after each character, since the repaint for the next one could cover up a stale
    // spot.
    for (QChar c : typed) {
        // Keys for the letters and blanks of ASCII; other characters come as the text of a key.
        if (c.unicode() < 128)
            QTest::keyClicks(f.View.get(), QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, f.View.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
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
    // Nine characters go from 130 on, so the one at 250 comes to stand at 241.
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

namespace {
// Records the region of each paint of a widget.
class PaintRegions : public QObject {
public:
    QRegion Painted;
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Regions add up over several paints, as one edit may be painted in parts.
            Painted += static_cast<QPaintEvent*>(event)->region();
            ++Paints;
        }
        // False passes the event on, so the widget still paints.
        return false;
    }
};
} // namespace

void tst_TextViewRepaint::typingInAWordRepaintsItsRowFromTheChangeOn_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("keptBefore"); // the repaint starts right of this character's start
    const QString words = Words(400);
    // In the second row, inside a word that starts after the row does.
    qsizetype wordStart = words.indexOf(u' ', 70) + 1;
    // Goes on to the next word until one has at least five letters, so that two letters in is well
    // inside it. With a blank at 73 and such a word from 74 on, the caret is 76 and keptBefore is
    // 73, the blank.
    while (words.indexOf(u' ', wordStart) - wordStart < 5)
        wordStart = words.indexOf(u' ', wordStart) + 1;
    QTest::newRow("inside a word of the second row")
        << words << int(wordStart + 2) << int(wordStart - 1);
    // The long word fills 3 to 42, so 43 is its end. Keeping up to 30 asks that the repaint does
    // not go back to the start of the word.
    QTest::newRow("at the end of a long word")
        << QStringLiteral("ab ") + QString(40, u'a') + u' ' + words << 43 << 30;
}

void tst_TextViewRepaint::typingInAWordRepaintsItsRowFromTheChangeOn() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, keptBefore);
    QVERIFY(f.Show(text, 400, 300));
    f.View->SetSelection(caret, caret);
    const QRect caretRow = f.View->CharacterRect(caret);
    const int keptLeft = f.View->CharacterRect(keptBefore).left();
    const int changedLeft = f.View->CharacterRect(caret - 1).left();
    QCOMPARE(f.View->CharacterRect(keptBefore).top(), caretRow.top());
    // The text has to go on for more than a row below the caret's, or a repaint of one row would
    // prove nothing.
    QVERIFY(f.View->CharacterRect(text.size()).top() > caretRow.bottom() + f.RowHeight());
    QCOMPARE(OnScreen(), Painted());
    PaintRegions regions;
    // Installed after the first comparison, whose full paint would count too.
    f.View->viewport()->installEventFilter(&regions);
    QTest::keyClicks(f.View.get(), QStringLiteral("q"));
    QTRY_VERIFY(regions.Paints > 0);
    // Read before the last comparison for the same reason: its grab paints the whole viewport and
    // would widen the region.
    const QRect painted = regions.Painted.boundingRect();
    QCOMPARE(painted.top(), caretRow.top());
    QCOMPARE(painted.height(), f.RowHeight());
    // The repaint has to take in the character before the caret, as a new letter can change the
    // shape of that one, and has to start right of the kept character's left edge.
    QVERIFY2(
        painted.left() > keptLeft && painted.left() <= changedLeft,
        qPrintable(
            QStringLiteral("%1 in %2..%3").arg(painted.left()).arg(keptLeft).arg(changedLeft)));
    QCOMPARE(OnScreen(), Painted());
}

void tst_TextViewRepaint::typingPaintsNothingUnderTheText() {
    QVERIFY(f.Show(NumberedLines(50)));
    f.View->SetSelection(12, 12);
    QCOMPARE(OnScreen(), Painted());
    // The frame around the text, painted only where it shows.
    PaintRegions frame;
    PaintRegions text;
    f.View->installEventFilter(&frame);
    f.View->viewport()->installEventFilter(&text);
    QTest::keyClicks(f.View.get(), QStringLiteral("xyz"));
    QTRY_VERIFY(text.Paints > 0);
    QCOMPARE(OnScreen(), Painted());
    // The comparison above grabs the viewport alone, so it adds nothing to the frame's count.
    QCOMPARE(frame.Paints, 0);
}

void tst_TextViewRepaint::randomTypingShowsWhatAFullPaintShows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reach"); // the caret is placed within this many characters
    QTest::addColumn<quint32>("seed");
    // Wrapped lines of words of their own lengths between short ones.
    QString lines;
    for (int line = 0; line < 12; ++line)
        lines += (line % 3 == 1 ? QStringLiteral("short") : Words(60 + 40 * (line % 4))) + u'\n';
    // A line of several segments, with tabs.
    const QString segments = QStringLiteral("ab\tcd efgh\tij ").repeated(600);
    for (quint32 seed : {3u, 5u, 8u, 11u, 2026u}) {
        QTest::addRow("lines, seed %u", seed) << lines << int(lines.size()) << seed;
        QTest::addRow("a line of segments, seed %u", seed) << segments << 300 << seed;
    }
}

void tst_TextViewRepaint::randomTypingShowsWhatAFullPaintShows() {
    QFETCH(QString, text);
    QFETCH(int, reach);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QVERIFY(f.Show(text, 300, 200));
    // Mostly letters and blanks, sometimes a mark over the letter before or a tab.
    const QString typed = QStringLiteral("abcdefgh  ijkl mnop\u0301\t");
    for (int step = 0; step < 120; ++step) {
        const int what = random.bounded(10);
        QString done;
        if (what == 0) {
            // The text can shrink below reach, so the smaller of the two limits the caret; adding
            // 1 lets it stand at the end.
            const int at = random.bounded(qMin(reach, int(f.View->Buffer().Length())) + 1);
            f.View->SetSelection(at, at);
            done = QStringLiteral("caret %1").arg(at);
        } else if (what == 1) {
            QTest::keyClick(f.View.get(), Qt::Key_Backspace);
            done = QStringLiteral("backspace");
        } else if (what == 2) {
            QTest::keyClick(f.View.get(), Qt::Key_Delete);
            done = QStringLiteral("delete");
        } else {
            // One of 21 characters: sixteen letters, three blanks, the mark and the tab.
            const QChar c = typed[random.bounded(int(typed.size()))];
            if (c == u'\t')
                QTest::keyClick(f.View.get(), Qt::Key_Tab);
            else if (c.unicode() < 128)
                QTest::keyClicks(f.View.get(), QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, f.View.get(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            // Written by its code, as a mark or a tab would be hard to read in the message: a
            // gives U+0061.
            done = QStringLiteral("typed U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        if (OnScreen() != Painted())
            QFAIL(qPrintable(
                QStringLiteral("step %1, %2, caret %3").arg(step).arg(done).arg(f.View->Caret())));
    }
}

QTEST_MAIN(tst_TextViewRepaint)
#include "tst_TextViewRepaint.moc"
