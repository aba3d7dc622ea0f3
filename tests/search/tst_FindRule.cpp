/*
 * Checks the search functions below the user interface: one-based FindInBuffer, zero-based
 * IndexOfTerm, SearchBuffer's step and ReplaceAllInBuffer. Expected results come from three
 * sources: fixed rows, Qt's own indexOf over random texts, and SteppingSearch, a slow loop that
 * serves as the reference for SearchBuffer. The random tests use fixed seeds, so a failing round
 * comes back on the next run. FindFrom is the common way in and builds a new buffer for each call,
 * so no state passes from one check to the next.
 */
#include "TextSamples.h"
#include "search/BufferSearch.h"
#include "search/IndexOfTerm.h"
#include "text/TextBuffer.h"

#include <QTest>

namespace {
// The find rule in a comparison mode, as the editor runs it: over its buffer, in place.
qsizetype FindFrom(const QString& text, const QString& term, qsizetype start, CaseMode mode) {
    // Positions are one-based and 0 means no occurrence, so callers that compare with indexOf have
    // to shift by one.
    return FindInBuffer(TextBuffer(text), term, start, mode);
}

// Steps 6 to 8 of Search as first written: on a miss, Cnt steps on one position at a time.
SearchStep SteppingSearch(const QString& text, const QString& term, qsizetype cnt, CaseMode mode) {
    // The loop ends because cnt grows up to the text's length. With "abcdef" and "x" from 1 it
    // tries 1 to 6 and returns {0, 6}; a start already past the end, such as 8, comes back
    // unchanged as {0, 8}.
    for (;;) {
        const qsizetype p = FindFrom(text, term, cnt, mode);
        // On a hit the next search starts just after the match: "ab" in "ab ab ab" from 1 gives
        // {1, 3}. An empty term has size 0, so Cnt stays at the hit.
        if (p > 0)
            return {p, p + term.size()};
        if (cnt < text.size())
            ++cnt;
        else
            return {0, cnt};
    }
}

} // namespace

class tst_FindRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Start and expected are one-based, and an expected 0 means not found. The mode travels as an
    // int, which findFrom casts to CaseMode: 0 compares exactly, 1 ignores case.
    void findFrom_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qsizetype>("expected");
        const auto row = [](const char* name, const QString& text, const QString& term,
                            qsizetype start, int mode, qsizetype expected) {
            QTest::newRow(name) << text << term << start << mode << expected;
        };
        row("first occurrence", "abcabc", "abc", 1, 0, 1);
        row("occurrence at the start", "abcabc", "abc", 4, 0, 4);
        row("next occurrence", "abcabc", "abc", 2, 0, 4);
        row("none after the start", "abcabc", "abc", 5, 0, 0);
        row("start at the last character", "abcabc", "c", 6, 0, 6);
        row("start beyond the end", "abc", "c", 4, 0, 0);
        row("start below one counts as one", "abc", "a", 0, 0, 1);
        row("overlapping occurrence is found", "aaa", "aa", 2, 0, 2);
        row("term longer than the text", "ab", "abc", 1, 0, 0);
        row("empty term at the start", "abc", "", 1, 0, 1);
        row("empty term inside", "abc", "", 3, 0, 3);
        // An empty term is found only at positions 1 to the text's length. This differs from
        // QString::indexOf, which also finds it right at the end, so the random comparisons with
        // Qt use terms of at least one symbol.
        row("empty term beyond the end", "abc", "", 4, 0, 0);
        row("empty text", "", "a", 1, 0, 0);
        row("empty text and term", "", "", 1, 0, 0);
        row("line break in the term", "ab\ncd", "b\nc", 1, 0, 2);
        row("case counts in mode 0", "xABC abc", "abc", 1, 0, 6);
        row("case ignored in mode 1", "xABC abc", "abc", 1, 1, 2);
        row("mixed case term in mode 1", "Abc abc", "aBC", 2, 1, 5);
        // All three sigma forms have to compare equal: the term ends in the final form, the text
        // in the capital.
        row("Greek final sigma", QString::fromUtf8("ΚΟΣΜΟΣ"), QString::fromUtf8("μος"), 1, 1, 4);
        row("Kelvin sign", QString::fromUtf8("5 \u212A"), "k", 1, 1, 3);
        row("capital sharp s", QString::fromUtf8("STRA\u1E9EE"), QString::fromUtf8("straße"), 1, 1,
            1);
        // The letter takes two QChars, so the pair has to be folded as one code point. Positions
        // still count QChars: x is 1 and the pair starts at 2.
        row("outside the basic plane", QString::fromUtf8("x\U00010400y"),
            QString::fromUtf8("\U00010428Y"), 1, 1, 2);
        // Folding that changed lengths (ß to ss, ﬁ to fi) would shift these positions.
        row("after sharp s", QString::fromUtf8("ßßx"), "X", 1, 1, 3);
        // The ligature is one character, so the second word starts at 5. Expanded to two letters,
        // it would already match at 1.
        row("after a ligature", QString::fromUtf8("ﬁle FILE"), "file", 1, 1, 5);
        row("no expansion of sharp s", "strasse", QString::fromUtf8("straße"), 1, 1, 0);
    }
    void findFrom() {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(qsizetype, start);
        QFETCH(int, mode);
        QFETCH(qsizetype, expected);
        QCOMPARE(FindFrom(text, term, start, CaseMode(mode)), expected);
    }

    void ignoringCaseFindsWhatQtsCaseInsensitiveSearchFinds() {
        QRandomGenerator random(5);
        // Few symbols make hits frequent. They mix plain letters, both sharp s forms, the three
        // sigmas and a case pair outside the basic plane, where a random start can also fall
        // between two halves.
        const QStringList alphabet = {"a", "A", "b", "ß",          "ẞ",
                                      "Σ", "σ", "ς", "\U00010400", "\U00010428"};
        for (int round = 0; round < 3000; ++round) {
            const QString text = RandomText(random, alphabet, random.bounded(12));
            const QString term = RandomText(random, alphabet, 1 + random.bounded(3));
            // Runs from 1 to one past the last character, so a start with nothing left to search
            // is covered too.
            const qsizetype start = 1 + random.bounded(text.size() + 1);
            // Adding 1 turns Qt's index into a position and its -1 into 0.
            QCOMPARE(FindFrom(text, term, start, CaseMode::IgnoreCase),
                     text.indexOf(term, start - 1, Qt::CaseInsensitive) + 1);
        }
    }

    void findFromReachesPastSixteenBits_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("exact") << 0;
        QTest::newRow("ignoring case") << 1;
    }
    void findFromReachesPastSixteenBits() {
        QFETCH(int, mode);
        // The first hit lies above 32,767 and the second above 65,535, so a position cut to 16
        // bits, signed or unsigned, would show.
        const QString text = LongText(70000, "Needle", {40000, 66000});
        const QString term = mode == 0 ? "Needle" : "nEEDLE";
        QCOMPARE(FindFrom(text, term, 1, CaseMode(mode)), qsizetype(40001));
        // Starting one past the first hit must lead to the second, not back to 40001.
        QCOMPARE(FindFrom(text, term, 40002, CaseMode(mode)), qsizetype(66001));
        QCOMPARE(FindFrom(text, term, 66002, CaseMode(mode)), qsizetype(0));
        QCOMPARE(FindFrom(text, QString(), 70000, CaseMode(mode)), qsizetype(70000));
    }

    void findFromSkipsHalfCharacterHits() {
        // Byte-wise, U+6261 U+6263 holds 61 62 63 62: "ab" as bytes at an odd offset.
        const QString text = QString(QChar(0x6261)) + QChar(0x6263) + QChar(0x6261);
        const QString term = QString(QChar(0x6362));
        // The term's two bytes do occur in the text, but they straddle two characters, so there is
        // no occurrence.
        QCOMPARE(FindFrom(text, term, 1, CaseMode::MatchCase), qsizetype(0));
        // The false hit must not end the search: the real occurrence is the fourth character.
        QCOMPARE(FindFrom(QString(text + term), term, 1, CaseMode::MatchCase), qsizetype(4));
    }

    void indexOfTermAgreesWithQtAtEveryPlace() {
        // Texts of every length up to a few blocks of eight, so that occurrences fall at each
        // place of a block and in the tail after the last block.
        QRandomGenerator random(13);
        for (int round = 0; round < 20000; ++round) {
            const QString text = RandomText(random, "abc", random.bounded(40));
            const QString term = RandomText(random, "abc", 1 + random.bounded(5));
            // May equal the text's length, where nothing is left and both sides give -1.
            const qsizetype from = random.bounded(text.size() + 1);
            QCOMPARE(IndexOfTerm(text, term, from), text.indexOf(term, from));
        }
    }

    void aRepetitiveTextIsSearchedToo_data() {
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("absent") << qsizetype(-1);
        QTest::newRow("near the end") << qsizetype(90000);
    }
    void aRepetitiveTextIsSearchedToo() {
        // First and last characters of the term match almost everywhere.
        QFETCH(qsizetype, at);
        // Only the b in the middle tells a real occurrence from the run of a's, so comparing the
        // ends of the term rules out almost no place.
        const QString term = QString(20, 'a') + 'b' + QString(20, 'a');
        QString text(100000, 'a');
        // The 41 characters replaced at 90000 end at 90041, inside the text, so its length stays
        // 100000.
        if (at >= 0)
            text.replace(at, term.size(), term);
        QCOMPARE(IndexOfTerm(text, term, 0), at);
        // One row serves both searches: -1 becomes 0, and 90000 becomes position 90001.
        QCOMPARE(FindFrom(text, term, 1, CaseMode::IgnoreCase), at + 1);
    }

    void searchFromEndsWhereSteppingEnds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("mode");
        QTest::newRow("no occurrence") << "abcdef"
                                       << "x" << 0;
        QTest::newRow("occurrences") << "ab ab ab"
                                     << "ab" << 0;
        QTest::newRow("overlaps") << "aaaa"
                                  << "aa" << 0;
        QTest::newRow("match at the end") << "xxab"
                                          << "ab" << 0;
        QTest::newRow("empty term") << "abc"
                                    << "" << 0;
        QTest::newRow("one character") << "a"
                                       << "b" << 0;
        QTest::newRow("ignoring case") << "Ab aB"
                                       << "ab" << 1;
    }
    void searchFromEndsWhereSteppingEnds() {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(int, mode);
        // Goes three past the end, because a match at the end or a shortened text can leave Cnt
        // there, and such a start must come back unchanged on a miss.
        for (qsizetype cnt = 1; cnt <= text.size() + 3; ++cnt) {
            const SearchStep expected = SteppingSearch(text, term, cnt, CaseMode(mode));
            const SearchStep step = SearchBuffer(TextBuffer(text), term, cnt, CaseMode(mode));
            QCOMPARE(step.Found, expected.Found);
            QCOMPARE(step.Cnt, expected.Cnt);
        }
    }

    void replaceAllLeavesOutUnchangedOnes() {
        const QString text = "abc ABC abc";
        TextBuffer ignoringCase(text);
        // The result tells whether the text changed, not whether the term was found: here only
        // "ABC" differs from its replacement, and that is enough for true.
        QVERIFY(ReplaceAllInBuffer(ignoringCase, u"abc", u"abc", CaseMode::IgnoreCase));
        QCOMPARE(ignoringCase.Text(), QStringLiteral("abc abc abc"));
        TextBuffer exact(text);
        QVERIFY(ReplaceAllInBuffer(exact, u"abc", u"x", CaseMode::MatchCase));
        QCOMPARE(exact.Text(), QStringLiteral("x ABC x"));
        TextBuffer unchanged(text);
        // Two occurrences are found, but each equals its replacement, so the result is false.
        QVERIFY(!ReplaceAllInBuffer(unchanged, u"abc", u"abc", CaseMode::MatchCase));
    }
};

// No application object is created, as only strings and buffers are used here.
QTEST_APPLESS_MAIN(tst_FindRule)
#include "tst_FindRule.moc"
