/*
 * Drives a shown text view through 300 seeded random steps and makes each edit in a plain QString
 * too, so the view can be checked against a model without layouts, caret or undo. Where a key acts
 * at the caret, its position is read from the view first, as the model keeps none. After each step
 * the view is painted, then its text, layouts and caret are checked. At the end all steps are
 * undone and redone, which must lead to the first text and back to the model.
 */
#include "ViewFixture.h"

#include <QRandomGenerator>

// Random edits, moves and scrolls, with fixed seeds: the layouts always show the text as it
// is, the text follows a plain string, and undoing everything gives the first text back.
class tst_TextViewRandomEdits : public QObject {
    Q_OBJECT
    ViewFixture f;

private Q_SLOTS:
    void layoutsFollowTheText_data();
    void layoutsFollowTheText();
};

void tst_TextViewRandomEdits::layoutsFollowTheText_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 42u, 2024u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void tst_TextViewRandomEdits::layoutsFollowTheText() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Short lines around one long enough for several segments.
    const QString first = NumberedLines(60) + u'\n' + LongLine(20000) + u'\n' + NumberedLines(60);
    QVERIFY(f.Show(first, 300, 200));
    QString model = first;
    QStringList steps;
    // Both ends can be drawn, as bounded() leaves out its upper limit: for a text of 5 characters,
    // 0 to 5, where 5 is the caret after the last one. The draws all come from one generator, so
    // an added or moved draw changes what follows for each seed.
    const auto pick = [&](qsizetype upTo) { return qsizetype(random.bounded(int(upTo + 1))); };
    for (int step = 0; step < 300; ++step) {
        const int what = random.bounded(9);
        if (what == 0) {
            const qsizetype at = pick(model.size());
            f.View->SetSelection(at, at);
            steps << QStringLiteral("caret %1").arg(at);
        } else if (what == 1) {
            const int value = random.bounded(f.View->verticalScrollBar()->maximum() + 1);
            f.View->verticalScrollBar()->setValue(value);
            steps << QStringLiteral("scroll %1").arg(value);
        } else if (what == 2) {
            const qsizetype from = pick(model.size());
            const qsizetype to = qMin(model.size(), from + pick(300));
            f.View->SetSelection(from, to);
            QTest::keyClick(f.View.get(), Qt::Key_Delete);
            model.remove(from, to - from);
            steps << QStringLiteral("erase %1..%2").arg(from).arg(to);
        } else if (what == 3) {
            // Read before the key, which moves the caret.
            const qsizetype at = f.View->Caret();
            QTest::keyClick(f.View.get(), Qt::Key_Return);
            model.insert(at, u'\n');
            steps << QStringLiteral("return at %1").arg(at);
        } else if (what == 4 && f.View->Caret() > 0) {
            const qsizetype at = f.View->Caret();
            QTest::keyClick(f.View.get(), Qt::Key_Backspace);
            model.remove(at - 1, 1);
            steps << QStringLiteral("backspace at %1").arg(at);
        } else if (what == 7) {
            // The program replaces lines with as many others.
            const qsizetype from = pick(model.size());
            const qsizetype to = qMin(model.size(), from + pick(300));
            // One break for each break removed, with an r on each line: a range with two breaks
            // becomes r\nr\nr, so the number of lines stays the same.
            const QString replaced =
                QStringLiteral("r\n").repeated(model.mid(from, to - from).count(u'\n')) + u'r';
            f.View->Replace(from, to - from, replaced);
            model.replace(from, to - from, replaced);
            steps << QStringLiteral("replace %1..%2").arg(from).arg(to);
        } else if (what == 5) {
            QTest::keyClick(f.View.get(), Qt::Key_PageDown);
            steps << QStringLiteral("page down");
        } else {
            // Taken by 6 and 8, and by 4 when the caret is at 0 and there is nothing to erase
            // backwards.
            const qsizetype at = f.View->Caret();
            const QString typed =
                random.bounded(4) == 0 ? QStringLiteral("a b c ") : QStringLiteral("xy ");
            QTest::keyClicks(f.View.get(), typed);
            model.insert(at, typed);
            steps << QStringLiteral("type at %1").arg(at);
        }
        f.Paint();
        const QString sequence = steps.join(QStringLiteral(", "));
        QVERIFY2(f.View->Text() == model, qPrintable(sequence));
        QVERIFY2(f.View->Layouts().MatchesText(f.View->Buffer()), qPrintable(sequence));
        // Only the range is checked, since the model does not follow the caret.
        QVERIFY2(f.View->Caret() >= 0 && f.View->Caret() <= model.size(), qPrintable(sequence));
    }
    // How many steps there are depends on which edits merged, so the loop asks instead of
    // counting.
    while (f.View->CanUndo())
        f.View->Undo();
    f.Paint();
    QCOMPARE(f.View->Text(), first);
    QVERIFY(f.View->Layouts().MatchesText(f.View->Buffer()));
    while (f.View->CanRedo())
        f.View->Redo();
    f.Paint();
    QCOMPARE(f.View->Text(), model);
    QVERIFY(f.View->Layouts().MatchesText(f.View->Buffer()));
}

QTEST_MAIN(tst_TextViewRandomEdits)
#include "tst_TextViewRandomEdits.moc"
