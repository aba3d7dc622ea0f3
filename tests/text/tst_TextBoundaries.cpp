/*
 * Tests how TextBoundaries finds the edges of graphemes, code points and words around a position
 * in a TextBuffer. A table drives the functions that step to a neighbour: a row holds the step,
 * the start and the expected stop, and a switch picks the function to call. Two further tests
 * cover the stretch of a line that Window returns, and the word UnitAround finds under two rules
 * for where it may start.
 */
#include "text/TextBoundaries.h"
#include "text/TextBuffer.h"

#include <QTest>

// Neighbours and units are found without a widget, in small pieces, so that the tree is walked
// across piece boundaries too.
class tst_TextBoundaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachNeighbourStopsAtTheEdgeOfAWholeUnit_data();
    void eachNeighbourStopsAtTheEdgeOfAWholeUnit();
    void aUnitIsFoundInAWindowOfItsLineThatSplitsNoPair();
    void aDoubleClickAtAWordsEndReachesBackToItsStart();
};

namespace {
enum class Step { NextGrapheme, PreviousCodePoint, NextWord, PreviousWord };
} // namespace
// Stands outside the unnamed namespace because the macro specialises a template of Qt's own; it
// lets Step be a column type.
Q_DECLARE_METATYPE(Step)

void tst_TextBoundaries::eachNeighbourStopsAtTheEdgeOfAWholeUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Step>("step");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");
    const QString pair = QString::fromUcs4(U"a\U0001F600b");
    QTest::newRow("a cluster of a letter and its marks")
        << u"e\u0301\u0323x"_qs << Step::NextGrapheme << qsizetype(0) << qsizetype(3);
    QTest::newRow("a surrogate pair forward")
        << pair << Step::NextGrapheme << qsizetype(1) << qsizetype(3);
    QTest::newRow("a surrogate pair backward")
        << pair << Step::PreviousCodePoint << qsizetype(3) << qsizetype(1);
    // Backward the step takes off the accent and leaves its letter: from 2 to 1, not to 0.
    QTest::newRow("a mark backward is a code point alone")
        << u"e\u0301"_qs << Step::PreviousCodePoint << qsizetype(2) << qsizetype(1);
    QTest::newRow("a line break forward")
        << u"ab\ncd"_qs << Step::NextGrapheme << qsizetype(2) << qsizetype(3);
    QTest::newRow("the end stays")
        << u"ab"_qs << Step::NextGrapheme << qsizetype(2) << qsizetype(2);
    QTest::newRow("the start stays")
        << u"ab"_qs << Step::PreviousCodePoint << qsizetype(0) << qsizetype(0);
    // The stop is where a word begins: from inside "one" its end at 3 is passed, and 4 is the
    // start of "two".
    QTest::newRow("the next word")
        << u"one two three"_qs << Step::NextWord << qsizetype(1) << qsizetype(4);
    QTest::newRow("the previous word")
        << u"one two three"_qs << Step::PreviousWord << qsizetype(9) << qsizetype(8);
    QTest::newRow("a word at a line's end steps over its break")
        << u"one\ntwo"_qs << Step::NextWord << qsizetype(3) << qsizetype(4);
    // Going back over a break stops at the end of the line before, 3, and not at the start of its
    // word, 0.
    QTest::newRow("a word at a line's start steps back over the break")
        << u"one\ntwo"_qs << Step::PreviousWord << qsizetype(4) << qsizetype(3);
}

void tst_TextBoundaries::eachNeighbourStopsAtTheEdgeOfAWholeUnit() {
    QFETCH(QString, text);
    QFETCH(Step, step);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);
    const TextBuffer buffer(text, 2);
    switch (step) {
    case Step::NextGrapheme:
        QCOMPARE(TextBoundaries::NextGrapheme(buffer, from), to);
        break;
    case Step::PreviousCodePoint:
        QCOMPARE(TextBoundaries::PreviousCodePoint(buffer, from), to);
        break;
    case Step::NextWord:
        QCOMPARE(TextBoundaries::WordNeighbour(buffer, from, true), to);
        break;
    case Step::PreviousWord:
        QCOMPARE(TextBoundaries::WordNeighbour(buffer, from, false), to);
        break;
    }
}

void tst_TextBoundaries::aUnitIsFoundInAWindowOfItsLineThatSplitsNoPair() {
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString line = pair.repeated(3 * TextBoundaries::Reach);
    const TextBuffer buffer(u"before\n"_qs + line + u"\nafter"_qs, 512);
    // Odd: the reach from it ends inside a pair on both sides.
    const qsizetype position = 7 + 2 * TextBoundaries::Reach + 1;
    const auto [from, to] = TextBoundaries::Window(buffer, position);
    QVERIFY(from >= 7 && to <= 7 + line.size());
    // An edge that would split a pair has to move outwards, since both sides must still cover the
    // full reach.
    QVERIFY(position - from >= TextBoundaries::Reach);
    QVERIFY(to - position >= TextBoundaries::Reach);
    QVERIFY(!buffer.At(from).isLowSurrogate());
    // The character at the window's end is the first one outside it; a low surrogate there would
    // mean a split pair.
    QVERIFY(!buffer.At(to).isLowSurrogate());
    const TextBuffer shortLine(u"one\ntwo\nthree"_qs, 2);
    QCOMPARE(TextBoundaries::Window(shortLine, 5), std::make_pair(qsizetype(4), qsizetype(7)));
}

void tst_TextBoundaries::aDoubleClickAtAWordsEndReachesBackToItsStart() {
    const TextBuffer buffer(u"one two"_qs, 2);
    using TextBoundaries::StartAt;
    const auto word = [&](StartAt startAt) {
        return TextBoundaries::UnitAround(buffer, 3, QTextBoundaryFinder::Word, startAt);
    };
    // Position 3 ends "one" and starts no word, so StartOfItem goes back to 0 while AnyBoundary
    // takes 3 itself. Both end at the next boundary, 4, behind the blank.
    QCOMPARE(word(StartAt::StartOfItem), std::make_pair(qsizetype(0), qsizetype(4)));
    QCOMPARE(word(StartAt::AnyBoundary), std::make_pair(qsizetype(3), qsizetype(4)));
}

QTEST_MAIN(tst_TextBoundaries)
#include "tst_TextBoundaries.moc"
