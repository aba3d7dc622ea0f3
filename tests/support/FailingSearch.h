#pragma once

#include "search/SearchSession.h"

// Makes every search and Replace All of the session throw the error as it reads the text.
template <typename Error> void MakeSearchesFail(SearchSession& session, Error error) {
    session.SearchIn = [error](const TextBuffer&, QStringView, qsizetype, CaseMode,
                               const ProgressReport&) -> SearchStep { throw error; };
    session.ReplaceAllIn =
        [error](TextBuffer&, QStringView, QStringView, CaseMode, std::vector<qsizetype>*,
                const ProgressReport&) -> std::optional<ReplaceEachChange> { throw error; };
}
