/*
 * Checks what a SearchSession finds, replaces and remembers over a text view, with a fake platform
 * that collects its messages. Replace All is held against written-out results, against a slow
 * reference loop on short random texts and against QString::replace on long ones. The other cases
 * follow the state kept between calls: the term, the case mode, the place where Find Next goes on
 * and whether it is enabled. Failures are brought about by making the session's searches throw.
 */
#include "FailingSearch.h"
#include "FakePlatform.h"
#include "FindRuleModel.h"
#include "TextSamples.h"
#include "search/SearchSession.h"
#include "text/TextView.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {
// Replace All as first written: the whole text is rebuilt at each occurrence.
QString RebuildingReplaceAll(QString working, const QString& term, const QString& replacement,
                             CaseMode mode) {
    // Positions count from 1 here and 0 means no match, hence p - 1 below. With "banana", "a" and
    // "aa", matches are found at 2, 5 and 8 while i goes 1, 4, 7, 10, and the loop ends as 10
    // exceeds the 9 characters of "baanaanaa".
    qsizetype i = 1;
    do {
        // The position is found in the comparison form but used on working, so the form must keep
        // each character at its place. It is made anew in each round because working may have
        // changed.
        const qsizetype p = FindFrom(ComparisonForm(working, mode), ComparisonForm(term, mode), i);
        if (p == 0) {
            // With no match left, stepping on by one changes nothing and only brings the loop to
            // its end.
            ++i;
        } else {
            working.replace(p - 1, term.size(), replacement);
            // Going on behind the inserted text keeps it from being searched; otherwise replacing
            // "a" by "aa" would never end.
            i = p + replacement.size();
        }
    } while (i <= working.size());
    return working;
}

// A view over the text, never shown: the session searches and edits its buffer.
std::unique_ptr<TextView> ViewOf(const QString& text) {
    auto view = std::make_unique<TextView>();
    view->SetText(text);
    return view;
}
} // namespace

// The search state and the searches, over a text view that is never shown.
class tst_SearchSession : public QObject {
    Q_OBJECT
    using Result = SearchSession::ReplaceResult;

    // Replace All over a fresh document holding text; returns the text afterwards.
    static QString Replaced(const QString& text, const QString& term, const QString& replacement,
                            CaseMode mode, Result* result = nullptr) {
        // Declared first so that the view outlives the session built on it.
        const auto view = ViewOf(text);
        FakePlatform platform;
        SearchSession session(*view, platform);
        const Result got = session.ReplaceAll(term, replacement, mode);
        // Callers that compare only the text pass no result.
        if (result)
            *result = got;
        return view->Text();
    }

private Q_SLOTS:
    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        // Held as a number and cast to CaseMode by the test: 0 regards case, 1 ignores it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replacement holds the term") << "banana"
                                                    << "a"
                                                    << "aa" << 0 << "baanaanaa";
        QTest::newRow("adjacent occurrences") << "ababab"
                                              << "ab"
                                              << "x" << 0 << "xxx";
        QTest::newRow("occurrence at the last character") << "bb"
                                                          << "b"
                                                          << "X" << 0 << "XX";
        // Matches are taken from the left and do not overlap: the first two characters become X
        // and the third is left over.
        QTest::newRow("no overlap") << "aaa"
                                    << "aa"
                                    << "X" << 0 << "Xa";
        QTest::newRow("inside words") << "cat catalog"
                                      << "cat"
                                      << "dog" << 0 << "dog dogalog";
        QTest::newRow("case ignored") << "cat Cat CAT"
                                      << "CAT"
                                      << "dog" << 1 << "dog dog dog";
        QTest::newRow("case counts") << "cat Cat CAT"
                                     << "cat"
                                     << "dog" << 0 << "dog Cat CAT";
        QTest::newRow("replacement as typed") << "Cat"
                                              << "cat"
                                              << "dOg" << 1 << "dOg";
        // The term occurs, but the text ends up the same, and that counts as nothing replaced.
        QTest::newRow("same text") << "abc abc"
                                   << "abc"
                                   << "abc" << 0 << "abc abc";
        QTest::newRow("no occurrence") << "abc"
                                       << "x"
                                       << "y" << 0 << "abc";
        QTest::newRow("empty replacement") << "a-b-c"
                                           << "-"
                                           << "" << 0 << "abc";
        QTest::newRow("across a line break") << "a\nb a\nb"
                                             << "a\nb"
                                             << "-" << 0 << "- -";
        QTest::newRow("line break in the replacement") << "a b"
                                                       << " "
                                                       << "\n"
                                                       << 0 << "a\nb";
        QTest::newRow("empty term replaces nothing") << "abc"
                                                     << ""
                                                     << "x" << 0 << "abc";
        // The capital sharp s has to match the small one as a single character; expanding it to
        // two letters would shift the positions behind it.
        QTest::newRow("Unicode case") << QString::fromUtf8("Straße STRAẞE")
                                      << QString::fromUtf8("straße") << "road" << 1 << "road road";
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        Result result{};
        QCOMPARE(Replaced(text, term, replacement, CaseMode(mode), &result), expected);
        // The result depends on whether the text changed, not on whether the term occurred.
        QCOMPARE(result, expected == text ? Result::NothingReplaced : Result::Replaced);
        // The reference loop has no guard for an empty term, so that row checks the session alone.
        if (!term.isEmpty())
            QCOMPARE(RebuildingReplaceAll(text, term, replacement, CaseMode(mode)), expected);
    }

    void replaceAllMatchesTheRebuildingLoop() {
        // The fixed seed gives the same rounds in every run, so a failure can be repeated.
        QRandomGenerator random(7);
        const QStringList replacements = {"", "a", "ab", "X", "aab"};
        for (int round = 0; round < 3000; ++round) {
            // Texts of 1 to 12 characters from three letters, two of them differing only in case,
            // make adjacent, overlapping and case-only matches frequent. A term of up to 3
            // characters can also be longer than the text.
            const QString text = RandomText(random, "abA", 1 + random.bounded(12));
            const QString term = RandomText(random, "abA", 1 + random.bounded(3));
            const QString replacement = replacements.at(random.bounded(replacements.size()));
            const CaseMode mode = CaseMode(random.bounded(2));
            const QString expected = RebuildingReplaceAll(text, term, replacement, mode);
            Result result{};
            QCOMPARE(Replaced(text, term, replacement, mode, &result), expected);
            QCOMPARE(result == Result::NothingReplaced, expected == text);
        }
    }

    void replaceAllOnLongTextsMatchesQStringReplace_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("exact") << 0;
        QTest::newRow("ignoring case") << 1;
    }
    void replaceAllOnLongTextsMatchesQStringReplace() {
        QFETCH(int, mode);
        QRandomGenerator random(11);
        // The reference loop rebuilds the text at each occurrence, which is too slow for these
        // lengths, so QString::replace supplies the expected text. It too works from the left and
        // does not search what it has inserted.
        for (const int length : {32767, 32768, 65536, 100000}) {
            const QString text = RandomText(random, "abcB", length);
            const Qt::CaseSensitivity sensitivity =
                mode == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
            QCOMPARE(Replaced(text, "ab", "XYZ", CaseMode(mode)),
                     QString(text).replace("ab", "XYZ", sensitivity));
        }
        // Occurrences on both sides of the old limits are replaced.
        const QString text = LongText(70000, "ab", {0, 32766, 32767 + 5, 65535, 69998});
        const QString replaced = Replaced(text, "ab", "-", CaseMode(mode));
        // Each of the five replacements makes the text one character shorter.
        QCOMPARE(replaced.size(), 70000 - 5);
        QCOMPARE(replaced.count('-'), 5);
    }

    void replaceAllIsOneUndoStepAndStoresOnlyTheTerm() {
        const auto view = ViewOf("one two ONE one");
        FakePlatform platform;
        SearchSession session(*view, platform);
        // Leaves three things for later: the term "two", the mode that ignores case, and a place
        // behind the match at 4.
        session.Find("two", CaseMode::IgnoreCase, 0);
        QCOMPARE(session.ReplaceAll("one", "1", CaseMode::MatchCase), Result::Replaced);
        QCOMPARE(view->Text(), QStringLiteral("1 two ONE 1"));
        QCOMPARE(session.TermToOffer(QString()), QStringLiteral("one"));
        view->Undo();
        QCOMPARE(view->Text(), QStringLiteral("one two ONE one"));
        // Find Next goes on after "two", ignoring case as the Find did.
        QSignalSpy found(&session, &SearchSession::MatchFound);
        session.FindNext();
        QCOMPARE(found.count(), 1);
        // The "ONE" at 8 shows that the mode and place of the Find were kept. With the mode of
        // Replace All the match would be the "one" at 12, and from a reset place the one at 0.
        QCOMPARE(found.at(0), QVariantList({qsizetype(8), qsizetype(3)}));
    }

    void anEmptyDocumentIsNeitherSearchedNorRemembered() {
        const auto view = ViewOf(QString());
        FakePlatform platform;
        SearchSession session(*view, platform);
        QSignalSpy found(&session, &SearchSession::MatchFound);
        QCOMPARE(session.ReplaceAll("a", "b", CaseMode::MatchCase), Result::EmptyDocument);
        session.Search("a", CaseMode::MatchCase);
        // Neither call has stored "a", so there is still no term to offer.
        QCOMPARE(session.TermToOffer(QString()), QString());
        QCOMPARE(found.count(), 0);
        QVERIFY(platform.Messages.isEmpty());
    }

    void aFailedReplaceAllLeavesTheTextAndStartsTheNextSearchAtOne() {
        const auto view = ViewOf("abc abc");
        FakePlatform platform;
        SearchSession session(*view, platform);
        // Moves the place behind the first match; without the failure below, Find Next would
        // report the second "abc" at 4.
        session.Search("abc", CaseMode::MatchCase);
        MakeSearchesFail(session, std::bad_alloc());
        QCOMPARE(session.ReplaceAll("abc", "x", CaseMode::MatchCase), Result::Failed);
        QCOMPARE(view->Text(), QStringLiteral("abc abc"));
        // Puts the working search back, so that Find Next can run after the failure.
        session.SearchIn = SearchBuffer;
        QSignalSpy found(&session, &SearchSession::MatchFound);
        session.FindNext();
        QCOMPARE(found.count(), 1);
        // The signal counts from 0, so the start of the text, position 1 in the name of this case,
        // is reported as 0.
        QCOMPARE(found.at(0), QVariantList({qsizetype(0), qsizetype(3)}));
    }

    // Only running out of memory is the search's own failure; a fault in the program is not
    // taken for one and reaches whoever called.
    void aProgrammingErrorIsNotTakenForASearchFailure() {
        const auto view = ViewOf("abc");
        FakePlatform platform;
        SearchSession session(*view, platform);
        MakeSearchesFail(session, std::logic_error("fault"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, session.Search("b", CaseMode::MatchCase));
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 session.ReplaceAll("b", "x", CaseMode::MatchCase));
        // A fault that is passed on to the caller is not shown to the user as well.
        QVERIFY(platform.Messages.isEmpty());
    }

    void aMatchIsReportedAtItsDocumentPosition() {
        const auto view = ViewOf("ab\ncd ab\ncd");
        FakePlatform platform;
        SearchSession session(*view, platform);
        QSignalSpy found(&session, &SearchSession::MatchFound);
        session.Find("B\nc", CaseMode::IgnoreCase, 0);
        session.FindNext();
        QCOMPARE(found.count(), 2);
        // A line break counts as one character: "B", the break and "c" make a length of 3,
        // starting at 1 and again at 7.
        QCOMPARE(found.at(0), QVariantList({qsizetype(1), qsizetype(3)}));
        QCOMPARE(found.at(1), QVariantList({qsizetype(7), qsizetype(3)}));
    }

    void everyFindEnablesFindNext() {
        const auto view = ViewOf("text");
        FakePlatform platform;
        SearchSession session(*view, platform);
        QSignalSpy enabled(&session, &SearchSession::FindNextEnabledChanged);
        QVERIFY(!session.FindNextEnabled());
        session.Find("t", CaseMode::MatchCase, 0);
        QVERIFY(session.FindNextEnabled());
        session.SetFindNextEnabled(false);
        // Announced beforehand, because the next Find meets no "q" in the text and has to report
        // that.
        platform.ExpectMessage("Search Failed", 1);
        session.Find("q", CaseMode::MatchCase, 0);
        QVERIFY(session.FindNextEnabled());
        // On with the first Find, off by the setter, and on again with the Find that found
        // nothing.
        QCOMPARE(enabled.count(), 3);
        QCOMPARE(platform.Messages.size(), 1);
    }
};

QTEST_MAIN(tst_SearchSession)
#include "tst_SearchSession.moc"
