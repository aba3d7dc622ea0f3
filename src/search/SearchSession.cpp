/*
 * Runs Find, Find Next and Replace All on the view's buffer and keeps the state they share. Find
 * resets the position, the mode and the found flag before it calls Search; FindNext calls Search
 * with what was stored. Search loops until it emits a match, reports a miss, or the user declines
 * to start again. ReplaceAll works inside the view's EditBuffer and tells its outcome by its
 * return value.
 */
#include "search/SearchSession.h"

#include "platform/BusyCursor.h"
#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/SearchMessages.h"
#include "text/TextView.h"

#include <new>

namespace {
// The term as a progress window's label quotes it: on one line, and cut short where it is long.
QString Quoted(const QString& term) {
    constexpr qsizetype Shown = 40;
    QString shown = term.left(Shown);
    // One character replaces one, so the length stays. A term of 41 characters shows its first 40
    // and three dots, one of 40 is shown whole.
    shown.replace(u'\n', u' ');
    return u'"' + shown + (term.size() > Shown ? QStringLiteral("...\"") : QStringLiteral("\""));
}
} // namespace

SearchSession::SearchSession(TextView& searched, Platform& services, QObject* parent)
    : QObject(parent), view(searched), platform(services) {}

void SearchSession::SetFindNextEnabled(bool enabled) {
    findNextEnabled = enabled;
    Q_EMIT FindNextEnabledChanged(enabled);
}

void SearchSession::Find(const QString& term, CaseMode mode, qsizetype selectionStart) {
    cnt = selectionStart != 0 ? selectionStart : 1;
    // Cleared so that a miss is judged for this term alone, not by matches of an earlier one.
    foundOnce = false;
    SetFindNextEnabled(true);
    // The mode is stored here and not in Search, so only Find changes what FindNext repeats.
    glblSearchCaseSense = mode;
    Search(term, mode);
}

void SearchSession::FindNext() {
    Search(glblStringTBSearched, glblSearchCaseSense);
}

void SearchSession::Search(const QString& SearchTerm, CaseMode CaseSense) {
    if (view.IsEmpty())
        return;
    // Declared outside the try so that the cancel handler can read it. If a search from 50 starts
    // again at 1 and is then cancelled, cnt goes back to 50.
    const qsizetype began = cnt;
    try {
        glblStringTBSearched = SearchTerm;
        for (;;) {
            SearchStep step;
            {
                // Busy while it reads: no drop or notice of another program's change starts a
                // command meanwhile, and the window does not close.
                const BusyCursor busy;
                // The meter and the busy state end with this block, before a match is emitted or a
                // message is shown.
                ProgressMeter progress(
                    platform, QStringLiteral("Searching"),
                    QStringLiteral("Searching for %1...").arg(Quoted(SearchTerm)), true,
                    ProgressStep);
                step = SearchIn(view.Buffer(), SearchTerm, cnt, CaseSense, progress.Report());
            }
            // Stored before MatchFound is emitted, so a slot that searches again goes on after
            // this match.
            cnt = step.Cnt;
            if (step.Found > 0) {
                foundOnce = true;
                Q_EMIT MatchFound(step.Found - 1, SearchTerm.size());
                return;
            }
            // Needs both conditions: with an earlier match, or a start after 1, the question below
            // is asked instead.
            if (!foundOnce && began == 1) {
                platform.ShowMessage(
                    QStringLiteral("Finished searching till end. No matches found."),
                    QStringLiteral("Search Failed"),
                    MessageStyle::OkOnly | MessageStyle::Exclamation);
                return;
            }
            const int answer = platform.ShowMessage(
                QStringLiteral("Finished searching till end. No more matchings. Would you like "
                               "to re-start the search from begining of the document?"),
                QStringLiteral("Restart Search"), MessageStyle::YesNo | MessageStyle::Question);
            if (answer != Answer::Yes)
                return;
            // began keeps its first value, so a second pass that finds nothing after a start at 50
            // asks again.
            cnt = 1;
        }
    } catch (const std::bad_alloc&) {
        // Folding the text is what a search allocates; running out is the failure it meets.
        platform.ShowMessage(SearchErrorText() + QStringLiteral("\r\n") +
                                 QStringLiteral("Go to Help > About... to get the mail id."),
                             SearchErrorTitle(), MessageStyle::OkOnly | MessageStyle::Exclamation);
        cnt = 1;
    } catch (const WorkCancelled&) {
        // The next Find Next starts where this one did.
        cnt = began;
    }
}

SearchSession::ReplaceResult SearchSession::ReplaceAll(const QString& term,
                                                       const QString& replacement, CaseMode mode) {
    if (view.IsEmpty())
        return ReplaceResult::EmptyDocument;
    try {
        glblStringTBSearched = term;
        bool replaced = false;
        // The outcome leaves the lambda through replaced, captured by reference. An empty change
        // means that there is nothing to replace.
        view.EditBuffer([&](TextBuffer& buffer) {
            std::optional<ReplaceEachChange> change;
            {
                // The inner block ends the meter before the change is handed back to EditBuffer.
                ProgressMeter progress(platform, QStringLiteral("Replacing"),
                                       QStringLiteral("Replacing %1...").arg(Quoted(term)), false,
                                       ProgressStep);
                change = ReplaceAllIn(buffer, term, replacement, mode, nullptr, progress.Report());
            }
            replaced = change.has_value();
            return change;
        });
        return replaced ? ReplaceResult::Replaced : ReplaceResult::NothingReplaced;
    } catch (const std::bad_alloc&) {
        cnt = 1;
        return ReplaceResult::Failed;
    }
}
