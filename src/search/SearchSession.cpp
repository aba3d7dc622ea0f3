#include "search/SearchSession.h"

#include "platform/MessageStyle.h"
#include "platform/Platform.h"
#include "search/FindRule.h"
#include "search/SearchMessages.h"

#include <QTextCursor>
#include <QTextDocument>

#include <new>

SearchSession::SearchSession(QTextDocument& searched, Platform& services, QObject* parent)
    : QObject(parent), document(searched), platform(services) {
    SearchedText = [this](qint16 mode) {
        if (!documentText)
            documentText = std::make_unique<DocumentText>(&document);
        return mode == 0 ? documentText->Text() : documentText->FoldedText();
    };
}

void SearchSession::SetFindNextEnabled(bool enabled) {
    findNextEnabled = enabled;
    Q_EMIT FindNextEnabledChanged(enabled);
}

void SearchSession::Find(const QString& term, qint16 mode, qsizetype selectionStart) {
    cnt = selectionStart != 0 ? selectionStart : 1;
    foundOnce = false;
    SetFindNextEnabled(true);
    glblSearchCaseSense = mode;
    Search(term, mode);
}

void SearchSession::FindNext() {
    Search(glblStringTBSearched, glblSearchCaseSense);
}

void SearchSession::Search(const QString& SearchTerm, qint16 CaseSense) {
    if (document.isEmpty())
        return;
    try {
        glblStringTBSearched = SearchTerm;
        const qsizetype began = cnt;
        const QString term = ComparisonForm(InDocumentForm(SearchTerm), CaseSense);
        for (;;) {
            const SearchStep step = SearchFrom(SearchedText(CaseSense), term, cnt);
            cnt = step.Cnt;
            if (step.Found > 0) {
                foundOnce = true;
                Q_EMIT MatchFound(step.Found - 1, SearchTerm.size());
                return;
            }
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
            cnt = 1;
        }
    } catch (const std::bad_alloc&) {
        // Copies of the text are what a search allocates; running out is the failure it meets.
        platform.ShowMessage(SearchErrorText() + QStringLiteral("\r\n") +
                                 QStringLiteral("Go to Help > About... to get the mail id."),
                             SearchErrorTitle(), MessageStyle::OkOnly | MessageStyle::Exclamation);
        cnt = 1;
    }
}

SearchSession::ReplaceResult SearchSession::ReplaceAll(const QString& term,
                                                       const QString& replacement, qint16 mode) {
    if (document.isEmpty())
        return ReplaceResult::EmptyDocument;
    try {
        glblStringTBSearched = term;
        const QString inserted = InDocumentForm(replacement);
        const QList<qsizetype> starts =
            OccurrencesToReplace(SearchedText(0), SearchedText(mode),
                                 ComparisonForm(InDocumentForm(term), mode), inserted);
        if (starts.isEmpty())
            return ReplaceResult::NothingReplaced;
        ReplaceOccurrences(starts, term.size(), inserted);
        return ReplaceResult::Replaced;
    } catch (const std::bad_alloc&) {
        cnt = 1;
        return ReplaceResult::Failed;
    }
}

void SearchSession::ReplaceOccurrences(const QList<qsizetype>& starts, qsizetype length,
                                       const QString& replacement) {
    // One edit block is one step of the undo. Going from the last occurrence to the first keeps
    // the earlier starts valid.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    for (auto start = starts.crbegin(); start != starts.crend(); ++start) {
        edit.setPosition(int(*start));
        edit.setPosition(int(*start + length), QTextCursor::KeepAnchor);
        edit.insertText(replacement);
    }
    edit.endEditBlock();
}
