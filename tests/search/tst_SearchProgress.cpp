/*
 * Runs searches and Replace All on a text view whose platform records progress, then compares
 * those records and the MatchFound signals with what the text calls for. Every case builds its own
 * Fixture, so no text, record or signal carries over. A needle placed far beyond Step forces
 * progress to appear, and one placed within it must not. Cancelling is arranged on the platform
 * before the call that is to be cancelled.
 */
#include "FakePlatform.h"
#include "TextSamples.h"
#include "search/SearchSession.h"
#include "text/TextView.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {
// Reports come every this many characters, so that a text of a few of them is long.
constexpr qint64 Step = 4096;

std::unique_ptr<TextView> ViewOf(const QString& text) {
    auto view = std::make_unique<TextView>();
    view->SetText(text);
    return view;
}

// Equal neighbours pass, and so does an empty list, so callers also check the number of advances
// or the last one.
bool Ascending(const QList<qint64>& values) {
    return std::is_sorted(values.cbegin(), values.cend());
}
} // namespace

// Lets a CaseMode travel in a QVariant, which is how addColumn and QFETCH carry it.
Q_DECLARE_METATYPE(CaseMode)

// Long searches and Replace All show how far they have come; a search can be cancelled and
// then leaves everything as it was.
class tst_SearchProgress : public QObject {
    Q_OBJECT
    struct Fixture {
        explicit Fixture(const QString& text) : view(ViewOf(text)) { session.ProgressStep = Step; }
        // The order of these members matters: session is built from the view and the platform, and
        // found from session, so they are also destroyed in the reverse order.
        std::unique_ptr<TextView> view;
        FakePlatform platform;
        SearchSession session{*view, platform};
        QSignalSpy found{&session, &SearchSession::MatchFound};
    };

    // Not a slot, or Qt Test would run it as a case; the _data slots below call it to run their
    // case once per mode.
    static void modes() {
        QTest::addColumn<CaseMode>("mode");
        QTest::newRow("match case") << CaseMode::MatchCase;
        QTest::newRow("ignore case") << CaseMode::IgnoreCase;
    }

private Q_SLOTS:
    void aLongSearchShowsProgressThatCanBeCancelled_data() { modes(); }
    void aLongSearchShowsProgressThatCanBeCancelled() {
        QFETCH(CaseMode, mode);
        // The only match lies almost 22 steps of 4096 into the text, so several reports are due
        // before it.
        Fixture f(TextWith(100000, "needle", {90000}));
        f.session.Find("needle", mode, 0);
        QCOMPARE(f.found.count(), 1);
        QCOMPARE(f.found.at(0), QVariantList({qsizetype(90000), qsizetype(6)}));
        QCOMPARE(f.platform.Progresses.size(), 1);
        const FakePlatform::ProgressRecord& shown = f.platform.Progresses.first();
        QCOMPARE(shown.Title, QStringLiteral("Searching"));
        QCOMPARE(shown.Label, QStringLiteral("Searching for \"needle\"..."));
        QVERIFY(shown.Cancellable);
        QCOMPARE(shown.Total, 100000);
        QVERIFY(shown.Advances.size() > 1);
        QVERIFY(Ascending(shown.Advances));
        // The search may stop at the match, so its last advance need not reach the total.
        QVERIFY(shown.Advances.last() <= 100000);
        QVERIFY(shown.Ended);
    }

    void aSearchFindingItsTermWithinAStepShowsNoProgress_data() { modes(); }
    void aSearchFindingItsTermWithinAStepShowsNoProgress() {
        QFETCH(CaseMode, mode);
        // The match at 1000 comes before the first report at 4096 would be due.
        Fixture f(TextWith(100000, "needle", {1000, 90000}));
        f.session.Find("needle", mode, 0);
        QCOMPARE(f.found.count(), 1);
        QCOMPARE(f.found.at(0), QVariantList({qsizetype(1000), qsizetype(6)}));
        QVERIFY(f.platform.Progresses.isEmpty());
    }

    void aCancelledSearchFindsNothingAndFindNextStartsWhereItDid_data() { modes(); }
    void aCancelledSearchFindsNothingAndFindNextStartsWhereItDid() {
        QFETCH(CaseMode, mode);
        Fixture f(TextWith(100000, "needle", {500, 90000}));
        f.session.Find("needle", mode, 0);
        QCOMPARE(f.found.count(), 1);
        f.found.clear();
        // The next search from after the first match is long; cancelled, it ends at once.
        f.platform.CancelProgressAt(2);
        f.session.FindNext();
        QCOMPARE(f.found.count(), 0);
        QVERIFY(f.platform.Messages.isEmpty());
        QCOMPARE(f.platform.Progresses.size(), 1);
        // Cancelled at its second advance, the search stops well before 90000.
        QCOMPARE(f.platform.Progresses.first().Advances.size(), 2);
        QVERIFY(f.platform.Progresses.first().Ended);
        // Started again, it finds what it would have found.
        f.session.FindNext();
        QCOMPARE(f.found.count(), 1);
        QCOMPARE(f.found.at(0), QVariantList({qsizetype(90000), qsizetype(6)}));
    }

    void aLongReplaceAllShowsProgressThatCannotBeCancelled_data() { modes(); }
    void aLongReplaceAllShowsProgressThatCannotBeCancelled() {
        QFETCH(CaseMode, mode);
        const QString text = TextWith(100000, "ab", {10, 5000, 50000, 99990});
        Fixture f(text);
        // The cancel is requested although Replace All does not offer it, and the whole
        // replacement must still happen.
        f.platform.CancelProgressAt(1);
        QCOMPARE(f.session.ReplaceAll("ab", "xyz", mode), SearchSession::ReplaceResult::Replaced);
        QCOMPARE(f.view->Text(),
                 QString(text).replace(QStringLiteral("ab"), QStringLiteral("xyz")));
        QCOMPARE(f.platform.Progresses.size(), 1);
        const FakePlatform::ProgressRecord& shown = f.platform.Progresses.first();
        QCOMPARE(shown.Title, QStringLiteral("Replacing"));
        QVERIFY(!shown.Cancellable);
        // Finding, then copying: each reads the whole text.
        QCOMPARE(shown.Total, 2 * text.size());
        QVERIFY(Ascending(shown.Advances));
        // Unlike a search, Replace All goes to the end: 2 * 100000 = 200000.
        QCOMPARE(shown.Advances.last(), 2 * text.size());
        QVERIFY(shown.Ended);
        // One Undo takes back all four replacements.
        f.view->Undo();
        QCOMPARE(f.view->Text(), text);
    }

    void aShortReplaceAllShowsNoProgress() {
        // Even both passes together read only 4000 characters, less than one step.
        Fixture f(TextWith(2000, "ab", {10, 1000}));
        QCOMPARE(f.session.ReplaceAll("ab", "x", CaseMode::MatchCase),
                 SearchSession::ReplaceResult::Replaced);
        QVERIFY(f.platform.Progresses.isEmpty());
    }
};

QTEST_MAIN(tst_SearchProgress)
#include "tst_SearchProgress.moc"
