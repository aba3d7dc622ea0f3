#pragma once

#include "search/BufferSearch.h"

#include <QObject>
#include <QString>

#include <functional>

class Platform;
class TextView;

// The search state the editor keeps between searches, and the searches that read and write
// it: Find, Find Next (F3) and Replace All. It is the state's one owner; the Find dialogs and
// the main window call it. The state lives as long as the window: the last term, mode and
// position carry over to the next document. Positions are 1-based.
class SearchSession : public QObject {
    Q_OBJECT
public:
    // Searches the view's text and asks its questions through the platform; both outlive it.
    SearchSession(TextView& view, Platform& platform, QObject* parent = nullptr);

    // The term a search dialog opens with: the selected text, or else the last term.
    QString TermToOffer(const QString& selected) const {
        return selected.isEmpty() ? glblStringTBSearched : selected;
    }

    // Find Next may repeat the last search. Off at first; every Find turns it on.
    bool FindNextEnabled() const { return findNextEnabled; }
    void SetFindNextEnabled(bool enabled);

    // The Find button: a new search for term from the 0-based selection start, which is taken
    // unchanged as the 1-based start (0 gives 1), so it begins one character before the caret.
    void Find(const QString& term, CaseMode mode, qsizetype selectionStart);
    // Find Next and F3: the last term and mode, from Cnt.
    void FindNext();
    // Finds the next occurrence of SearchTerm from Cnt and reports it (MatchFound); at the end
    // of the text, reports no matches or offers to restart from the beginning. An empty
    // document is not searched and nothing is stored. A failure shows the search error and
    // sets Cnt back to 1.
    void Search(const QString& SearchTerm, CaseMode CaseSense);

    enum class ReplaceResult {
        EmptyDocument, // nothing searched, nothing stored
        Replaced,
        NothingReplaced, // the text would not change: left as it is, with no undo step
        Failed,          // the text is unchanged and Cnt is 1 again; the caller reports it
    };
    // Replace All: every occurrence of term in the text as it stands, left to right and without
    // overlap, replaced by replacement in one undo step. Stores the term, not the mode.
    ReplaceResult ReplaceAll(const QString& term, const QString& replacement, CaseMode mode);

    // The search and Replace All over the buffer (search/BufferSearch.h) that every search runs:
    // a seam on the real path, through which tests make a search meet an allocation failure.
    std::function<SearchStep(const TextBuffer&, QStringView term, qsizetype cnt, CaseMode mode,
                             const ProgressReport& progress)>
        SearchIn = SearchBuffer;
    std::function<std::optional<ReplaceEachChange>(
        TextBuffer&, QStringView term, QStringView replacement, CaseMode mode,
        std::vector<qsizetype>* starts, const ProgressReport& progress)>
        ReplaceAllIn = ReplaceAllInBuffer;

    // A search or Replace All over more than this many characters shows its progress, told
    // after each such step; a search can be cancelled, and then leaves everything as it was.
    qint64 ProgressStep = ProgressMeter::DefaultStep;

Q_SIGNALS:
    // A match at the 0-based start, to be selected and given the focus.
    void MatchFound(qsizetype start, qsizetype length);
    void FindNextEnabledChanged(bool enabled);

private:
    TextView& view;
    Platform& platform;
    qsizetype cnt = 1;                                  // where the next search begins
    CaseMode glblSearchCaseSense = CaseMode::MatchCase; // the mode of the last Find
    QString glblStringTBSearched;                       // the last term, with '\n' line breaks
    bool foundOnce = false;                             // a match was found since the last Find
    bool findNextEnabled = false;
};
