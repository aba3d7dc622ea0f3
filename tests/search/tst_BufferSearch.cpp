/*
 * Checks searching and replacing inside a TextBuffer, which holds its text in pieces, against the
 * find rule applied to the same text as one plain string. The helpers at the top work out the
 * expected position or text; the tests then run the buffer's own functions with different piece
 * sizes and compare. Replacements are also taken back, directly or through an UndoHistory, since
 * the returned change has to restore the old text exactly. The last test takes its expectations
 * from Qt's folding instead.
 */
#include "BufferModel.h"
#include "FindRuleModel.h"
#include "search/BufferSearch.h"
#include "text/TextBuffer.h"
#include "text/UndoHistory.h"

#include <QTest>

namespace {
// Each of the two is a surrogate pair, two units of a QString. They share the high half D801 and
// differ in the low one, DC00 against DC28, so a fold that looks at single units cannot match
// them.
const QString Deseret = QString::fromUcs4(U"\U00010400"); // folds to U+10428
const QString DeseretSmall = QString::fromUcs4(U"\U00010428");
// Few different characters, so that random texts repeat themselves and random terms are often
// found. CR LF and the Deseret letters take two units each, so a term cut from a text can begin or
// end in their middle.
const QStringList Alphabet = {"a",    "A",     "b",          "B",          "\n",
                              "\r\n", Deseret, DeseretSmall, u"\u00c9"_qs, u"\u00e9"_qs};
const QList<qsizetype> PieceSizes = {2, 3, 5, TextBuffer().PieceSize()};

// The find rule over a plain text and a term as typed.
qsizetype FindFrom(QStringView text, QStringView term, qsizetype start, CaseMode mode) {
    // Three arguments pick the find rule's own overload, so this does not call itself. Positions
    // count from 1, and 0 means not found.
    return FindFrom(ComparisonForm(text, mode), ComparisonForm(term, mode), start);
}

// Replace All over a plain text, from the occurrences the find rule gives.
QString ReplaceAll(const QString& text, const QString& term, const QString& replacement,
                   CaseMode mode) {
    // The starts are offsets from 0, in rising order and without overlap; copied is the end of the
    // last hit. For banana with a replaced by aa the starts are 1, 3 and 5, which gives b aa, n
    // aa, n aa and an empty rest: baanaanaa.
    QString result;
    qsizetype copied = 0;
    for (qsizetype start : OccurrencesToReplace(text, ComparisonForm(text, mode),
                                                ComparisonForm(term, mode), replacement)) {
        result += QStringView(text).mid(copied, start - copied) + replacement;
        // A hit is taken to be as long as the term even when case is ignored, so folding must not
        // change a length.
        copied = start + term.size();
    }
    return result + QStringView(text).mid(copied);
}
} // namespace

class tst_BufferSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findAgreesWithTheFindRule_data();
    void findAgreesWithTheFindRule();
    void randomFindsAgreeWithTheFindRule();
    void searchAgreesWithSearchFrom();
    void replaceAllAgreesWithTheFindRule_data();
    void replaceAllAgreesWithTheFindRule();
    void randomReplaceAllsAgreeWithTheFindRule();
    void replaceAllIsUndoneInOneStep();
    void replaceAllsUndoKeepsTheHitsAndTheirTextsOnly();
    void megabytesOfBothWidthsAreReplacedAndUndoneExactly_data();
    void megabytesOfBothWidthsAreReplacedAndUndoneExactly();
    void replaceAllIgnoringCaseKeepsEachHitsOwnTextOnlyWhenTheyDiffer_data();
    void replaceAllIgnoringCaseKeepsEachHitsOwnTextOnlyWhenTheyDiffer();
    void longRunsFoldAsQtFoldsEachCharacter_data();
    void longRunsFoldAsQtFoldsEachCharacter();
};

void tst_BufferSearch::findAgreesWithTheFindRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::newRow("term across pieces") << "xxabcdefxx"
                                        << "abcdef";
    QTest::newRow("term longer than the text") << "abc"
                                               << "abcd";
    QTest::newRow("non-overlapping aa") << "aaaa"
                                        << "aa";
    QTest::newRow("empty term") << "abc" << QString();
    QTest::newRow("empty text") << QString() << "a";
    // Matching case finds nothing here; ignoring it gives position 2, and 7 for a start after
    // that.
    QTest::newRow("case") << "xAbCx abc"
                          << "aBc";
    QTest::newRow("CR LF") << "a\r\nb\nc\r\n"
                           << "\r\n";
    // The units are x, a pair, y, a pair: ignoring case, the term of three units is found at 2,
    // and matching case not at all.
    QTest::newRow("pair folds across pieces")
        << "x" + Deseret + "y" + Deseret << DeseretSmall + "y";
    QTest::newRow("half a pair") << "x" + Deseret + Deseret << Deseret.right(1);
    // Each start before position 261 matches 40 characters and fails on the last one; the only hit
    // covers 261 to 301.
    QTest::newRow("repetitive") << QString(300, u'a') + "b" << QString(40, u'a') + "b";
}

void tst_BufferSearch::findAgreesWithTheFindRule() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    for (qsizetype pieceSize : PieceSizes) {
        const TextBuffer buffer(text, pieceSize);
        // Starts run from 0, which is before the first position, to one past the last character,
        // so both ends out of range are compared too: 0 to 4 for abc.
        for (CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase})
            for (qsizetype start = 0; start <= text.size() + 1; ++start)
                QVERIFY2(FindInBuffer(buffer, term, start, mode) ==
                             FindFrom(text, term, start, mode),
                         qPrintable(QStringLiteral("pieces %1, mode %2, start %3")
                                        .arg(pieceSize)
                                        .arg(qint16(mode))
                                        .arg(start)));
    }
}

void tst_BufferSearch::randomFindsAgreeWithTheFindRule() {
    QRandomGenerator random(31);
    for (int round = 0; round < 300; ++round) {
        const QString text = BufferModel::RandomText(random, Alphabet, random.bounded(60));
        // Three rounds in four, on average, cut the term out of the text, where it surely occurs;
        // the cut holds up to 5 units, so it can be empty or split a pair. The other rounds take a
        // random term, which may be missing from the text.
        const qsizetype from = random.bounded(text.size() + 1);
        const QString term = random.bounded(4) == 0
                                 ? BufferModel::RandomText(random, Alphabet, random.bounded(4))
                                 : text.mid(from, random.bounded(6));
        const TextBuffer buffer(text, PieceSizes.at(random.bounded(PieceSizes.size())));
        for (CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase})
            for (qsizetype start = 0; start <= text.size() + 1; ++start)
                if (FindInBuffer(buffer, term, start, mode) != FindFrom(text, term, start, mode))
                    QFAIL(
                        qPrintable(QStringLiteral("text %1, term %2, start %3, mode %4, pieces %5")
                                       .arg(text.toUtf8().toHex(), term.toUtf8().toHex())
                                       .arg(start)
                                       .arg(qint16(mode))
                                       .arg(buffer.PieceSize())));
    }
}

void tst_BufferSearch::searchAgreesWithSearchFrom() {
    QRandomGenerator random(32);
    for (int round = 0; round < 200; ++round) {
        const QString text = BufferModel::RandomText(random, Alphabet, random.bounded(40));
        const QString term = BufferModel::RandomText(random, Alphabet, random.bounded(3));
        const TextBuffer buffer(text, 3);
        for (CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase}) {
            for (qsizetype cnt = 1; cnt <= text.size() + 2; ++cnt) {
                const SearchStep expected =
                    SearchFrom(ComparisonForm(text, mode), ComparisonForm(term, mode), cnt);
                const SearchStep step = SearchBuffer(buffer, term, cnt, mode);
                QCOMPARE(step.Found, expected.Found);
                QCOMPARE(step.Cnt, expected.Cnt);
            }
        }
    }
}

void tst_BufferSearch::replaceAllAgreesWithTheFindRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<CaseMode>("mode");
    QTest::newRow("banana") << "banana"
                            << "a"
                            << "aa" << CaseMode::MatchCase;
    QTest::newRow("ababab") << "ababab"
                            << "ab"
                            << "x" << CaseMode::MatchCase;
    QTest::newRow("last character") << "bb"
                                    << "b"
                                    << "X" << CaseMode::MatchCase;
    QTest::newRow("no overlap") << "aaa"
                                << "aa"
                                << "X" << CaseMode::MatchCase;
    QTest::newRow("inside words") << "cat catalog"
                                  << "cat"
                                  << "dog" << CaseMode::MatchCase;
    QTest::newRow("any case") << "cat Cat CAT"
                              << "CAT"
                              << "dog" << CaseMode::IgnoreCase;
    QTest::newRow("same text") << "abc abc"
                               << "abc"
                               << "abc" << CaseMode::MatchCase;
    // Only the first hit alters the text, but that is enough for a change to be returned.
    QTest::newRow("same text in another case") << "ABC abc"
                                               << "abc"
                                               << "abc" << CaseMode::IgnoreCase;
    QTest::newRow("no occurrence") << "abc"
                                   << "x"
                                   << "y" << CaseMode::MatchCase;
    QTest::newRow("empty term") << "abc" << QString() << "y" << CaseMode::MatchCase;
    QTest::newRow("line breaks") << "a\r\nb\r\n"
                                 << "\r\n"
                                 << "\n"
                                 << CaseMode::MatchCase;
    QTest::newRow("pairs") << Deseret + "a" + DeseretSmall << DeseretSmall << "x"
                           << CaseMode::IgnoreCase;
}

void tst_BufferSearch::replaceAllAgreesWithTheFindRule() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    QFETCH(QString, replacement);
    QFETCH(CaseMode, mode);
    const QString expected = ReplaceAll(text, term, replacement, mode);
    for (qsizetype pieceSize : PieceSizes) {
        TextBuffer buffer(text, pieceSize);
        const std::optional<ReplaceEachChange> change =
            ReplaceAllInBuffer(buffer, term, replacement, mode);
        QCOMPARE(buffer.Text(), expected);
        QCOMPARE(change.has_value(), expected != text);
        QCOMPARE(buffer.StructureFault(), QString());
        if (!change)
            continue;
        // The span from the first hit to the end of the last, before and after.
        const qsizetype at = change->Position();
        // What follows the last hit must be as long after the replacement as before. For banana,
        // at is 1, the removed span anana has 5 characters and the inserted aanaanaa 8: 6 - 1 - 5
        // and 9 - 1 - 8 are both 0.
        const qsizetype after = text.size() - at - change->RemovedLength();
        QCOMPARE(expected.size() - at - change->InsertedLength(), after);
        QCOMPARE(RemovedText(buffer, *change), text.mid(at, change->RemovedLength()));
        QCOMPARE(RemovedText(buffer, *change, 2), text.mid(at, change->RemovedLength()).left(2));
        ApplyReplaceEach(buffer, change->Reversed());
        QCOMPARE(buffer.Text(), text);
        QCOMPARE(buffer.StructureFault(), QString());
    }
}

void tst_BufferSearch::randomReplaceAllsAgreeWithTheFindRule() {
    QRandomGenerator random(33);
    for (int round = 0; round < 500; ++round) {
        const QString text = BufferModel::RandomText(random, Alphabet, random.bounded(60));
        const QString term = BufferModel::RandomText(random, Alphabet, random.bounded(3) + 1);
        const QString replacement = BufferModel::RandomText(random, Alphabet, random.bounded(4));
        const CaseMode mode = CaseMode(random.bounded(2));
        TextBuffer buffer(text, PieceSizes.at(random.bounded(PieceSizes.size())));
        std::optional<ReplaceEachChange> change =
            ReplaceAllInBuffer(buffer, term, replacement, mode);
        const QString expected = ReplaceAll(text, term, replacement, mode);
        bool agrees = buffer.Text() == expected && change.has_value() == (expected != text);
        if (agrees && change) {
            UndoHistory history;
            // The change is moved, so nothing may read it after this. The replacement is already
            // in the buffer; the history only has to remember it.
            history.Record(std::move(*change), {0, 0});
            history.Undo(buffer);
            agrees = buffer.Text() == text;
            history.Redo(buffer);
            agrees = agrees && buffer.Text() == expected;
        }
        if (!agrees)
            QFAIL(qPrintable(
                QStringLiteral("text %1, term %2, replacement %3, mode %4, pieces %5")
                    .arg(text.toUtf8().toHex(), term.toUtf8().toHex(), replacement.toUtf8().toHex())
                    .arg(qint16(mode))
                    .arg(buffer.PieceSize())));
    }
}

void tst_BufferSearch::replaceAllIsUndoneInOneStep() {
    const QString text = QStringLiteral("one cat, two cats\n").repeated(2000);
    TextBuffer buffer(text, 64);
    UndoHistory history;
    std::optional<ReplaceEachChange> change =
        ReplaceAllInBuffer(buffer, u"cat", u"dog", CaseMode::MatchCase);
    QVERIFY(change);
    history.Record(std::move(*change), {5, 5});
    const QString replaced = QStringLiteral("one dog, two dogs\n").repeated(2000);
    QCOMPARE(buffer.Text(), replaced);
    QCOMPARE(history.Undo(buffer), (CaretSelection{5, 5}));
    QCOMPARE(buffer.Text(), text);
    QVERIFY(!history.CanUndo());
    history.Redo(buffer);
    QCOMPARE(buffer.Text(), replaced);
}

// An exact search knows what each hit held: the undo keeps the term once, the replacement and
// a byte or two a hit, not the old text.
void tst_BufferSearch::replaceAllsUndoKeepsTheHitsAndTheirTextsOnly() {
    const QString text = QStringLiteral("one cat, two cats\n").repeated(2000);
    TextBuffer buffer(text);
    std::vector<qsizetype> starts;
    const std::optional<ReplaceEachChange> change =
        ReplaceAllInBuffer(buffer, u"cat", u"dog", CaseMode::MatchCase, &starts);
    QVERIFY(change);
    // Two hits a line. The first line has them at 4 and 13, and the third hit is again 4 into its
    // line of 18.
    QCOMPARE(starts.size(), size_t(4000));
    QCOMPARE(starts[1], 13);
    QCOMPARE(starts[2], 18 + 4);
    QCOMPARE(change->Hits.Count(), 4000);
    // Positions is given the length of cat, 3, and has to rebuild the very offsets the search
    // wrote to starts.
    QCOMPARE(change->Hits.Positions(3), std::vector<qint64>(starts.begin(), starts.end()));
    QVERIFY(change->Removed.Shared());
    QCOMPARE(change->Removed.Text(), QStringLiteral("cat"));
    QCOMPARE(change->Inserted.Text(), QStringLiteral("dog"));
    // One byte for each of the 4000 gaps, then cat and dog once each at a byte a character: 4006
    // in all.
    QCOMPARE(change->HeldBytes(), 4000 + 3 + 3); // each gap under 128
}

void tst_BufferSearch::megabytesOfBothWidthsAreReplacedAndUndoneExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("shared"); // the buffer slices a string held elsewhere too: UTF-16
    // Several blocks of the new text, so that parts and replacements straddle their ends.
    const QString latin1 = QStringLiteral("a cat in caf\u00e9s, ").repeated(150000);
    QString mixed = latin1;
    // The step is one more than a multiple of the phrase's 16 characters, so the wide character
    // lands one place further along the phrase each time. It goes in 35 times and breaks a cat six
    // times, which takes those out of the replacement.
    for (qsizetype at = 1000; at < mixed.size(); at += 70001)
        mixed[at] = QChar(0x4e2d);
    QTest::newRow("Latin-1 by Latin-1") << latin1 << QStringLiteral("d\u00f6g") << false;
    QTest::newRow("Latin-1 in UTF-16 pieces by Latin-1")
        << latin1 << QStringLiteral("d\u00f6g") << true;
    QTest::newRow("Latin-1 and a few wide in UTF-16 pieces by Latin-1")
        << mixed << QStringLiteral("dog") << true;
    QTest::newRow("Latin-1 by wide") << latin1 << QStringLiteral("\u72ac") << false;
    QTest::newRow("Latin-1 and a few wide by Latin-1") << mixed << QStringLiteral("dog") << false;
    QTest::newRow("Latin-1 by a long one")
        << QStringLiteral("a cat ").repeated(1000) << QStringLiteral("x").repeated(5000) << false;
}

void tst_BufferSearch::megabytesOfBothWidthsAreReplacedAndUndoneExactly() {
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(bool, shared);
    // Copies of a QString share their data until one is changed. Without detach, alone still
    // shares with text, which the comparisons below need, and so does the string moved into the
    // buffer.
    QString alone = text;
    if (!shared)
        alone.detach(); // the buffer's own, so that it is narrowed
    TextBuffer buffer(std::move(alone));
    std::optional<ReplaceEachChange> change =
        ReplaceAllInBuffer(buffer, u"cat", replacement, CaseMode::IgnoreCase);
    QVERIFY(change);
    // The expected text comes from Qt's own replace, which matches case; that fits a search
    // ignoring case because these texts hold cat in small letters only. A failing QVERIFY does not
    // print the megabytes.
    QVERIFY(buffer.Text() == QString(text).replace(QStringLiteral("cat"), replacement));
    QCOMPARE(buffer.StructureFault(), QString());
    ApplyReplaceEach(buffer, change->Reversed());
    QVERIFY(buffer.Text() == text);
    QCOMPARE(buffer.StructureFault(), QString());
}

void tst_BufferSearch::replaceAllIgnoringCaseKeepsEachHitsOwnTextOnlyWhenTheyDiffer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shared");
    const QString wide = QStringLiteral("\u4e2d");
    // The hits are alike but differ from the term cat, so the one text kept has to be CAT, taken
    // from the buffer.
    QTest::newRow("all alike") << QStringLiteral("a CAT, a CAT\n").repeated(300) << true;
    QTest::newRow("in two cases") << QStringLiteral("a Cat, a cAT\n").repeated(300) << false;
    QTest::newRow("wide, all alike")
        << QString(wide + QStringLiteral(" CAT ")).repeated(300) << true;
    QTest::newRow("wide, in two cases")
        << QString(wide + QStringLiteral(" Cat ") + wide + QStringLiteral(" caT ")).repeated(300)
        << false;
}

void tst_BufferSearch::replaceAllIgnoringCaseKeepsEachHitsOwnTextOnlyWhenTheyDiffer() {
    QFETCH(QString, text);
    QFETCH(bool, shared);
    for (qsizetype pieceSize : PieceSizes) {
        TextBuffer buffer(text, pieceSize);
        const std::optional<ReplaceEachChange> change =
            ReplaceAllInBuffer(buffer, u"cat", u"\u00e9t\u00e9", CaseMode::IgnoreCase);
        QVERIFY(change);
        QCOMPARE(change->Removed.Shared(), shared);
        const qsizetype hits = change->Hits.Count();
        // A shared text has the 3 characters of one hit; otherwise the hits' texts are kept one
        // after another, 1800 characters for 600 hits.
        QCOMPARE(change->Removed.Text().size(), shared ? 3 : 3 * hits);
        // Latin-1 texts a byte a character, whatever the text around them.
        QCOMPARE(change->Removed.HeldBytes(), change->Removed.Text().size());
        // Three characters in three bytes: the accented letters are held as Latin-1, not as the
        // two bytes each takes in UTF-8.
        QCOMPARE(change->Inserted.HeldBytes(), 3);
        ApplyReplaceEach(buffer, change->Reversed());
        QCOMPARE(buffer.Text(), text);
        QCOMPARE(buffer.StructureFault(), QString());
    }
}

void tst_BufferSearch::longRunsFoldAsQtFoldsEachCharacter_data() {
    QTest::addColumn<QString>("row");
    QString row;
    // The row begins with U+0000, so a text cut off at a null character would fail the test.
    for (char16_t c = 0; c < 0x100; ++c)
        row += QChar(c);
    QTest::newRow("every ASCII character") << row.left(0x80);
    QTest::newRow("every Latin-1 character") << row;
}

// A row repeated is long enough for runs to fold many characters at a time; each character is
// checked against Qt's own folding of the whole text, not the find rule's.
void tst_BufferSearch::longRunsFoldAsQtFoldsEachCharacter() {
    QFETCH(QString, row);
    constexpr int Rows = 40;
    // Five characters first, so that the rows do not line up with runs or pieces.
    const QString text = QStringLiteral("Hello") + row.repeated(Rows);
    const QString folded = text.toCaseFolded();
    // The expected text below is built index by index. A folding that made two characters of one,
    // as Unicode's full folding does with U+00DF, would shift the indexes after it; this check
    // rules that out.
    QCOMPARE(folded.size(), text.size());
    QString otherCase = row;
    // Swapping case takes two letters out of Latin-1: U+00FF becomes U+0178 and U+00B5 becomes
    // U+039C. The term is then wider than the text and must still be found.
    for (QChar& c : otherCase)
        c = c.isLower() ? c.toUpper() : c.toLower();
    const QString mark = QStringLiteral("\u2603");
    for (qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(100)}) {
        for (const QChar c : row) {
            // The single character is folded too, so that for e both e and E are marked, also the
            // e of Hello.
            const QChar target = QString(c).toCaseFolded().at(0);
            QString expected = text;
            for (qsizetype i = 0; i < text.size(); ++i)
                if (folded.at(i) == target)
                    expected[i] = mark.at(0);
            TextBuffer buffer(text, pieceSize);
            ReplaceAllInBuffer(buffer, QString(c), mark, CaseMode::IgnoreCase);
            if (buffer.Text() != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1 in pieces of %2")
                                     .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                     .arg(pieceSize)));
        }
        const TextBuffer buffer(text, pieceSize);
        qsizetype found = 0;
        // The position is set inside the condition and stepped past each hit for the next search;
        // 0 ends the loop. Hello takes positions 1 to 5, so for a row of 128 the hits are expected
        // at 6, 134, 262 and so on.
        for (qsizetype at = 1; (at = FindInBuffer(buffer, otherCase, at, CaseMode::IgnoreCase)) > 0;
             ++at, ++found)
            QCOMPARE(at, 6 + found * row.size());
        // Without this count a search that finds nothing would pass.
        QCOMPARE(found, Rows);
    }
}

// No widget is made, so a QCoreApplication is enough. The moc file is included because the
// Q_OBJECT class is defined here.
QTEST_GUILESS_MAIN(tst_BufferSearch)
#include "tst_BufferSearch.moc"
