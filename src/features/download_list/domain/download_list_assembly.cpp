/*
 * Decides which playlist executions pass a search, puts executions in the chosen order, and makes
 * a one-off item list with a temporary assembler. Search and the title and uploader sorts compare
 * lower-cased copies, so case makes no difference. The sorts work in place and are stable, so
 * executions with equal keys stay in the order they came in.
 */
#include "features/download_list/domain/download_list_assembly.h"

#include "features/download_list/domain/download_list_assembler.h"

#include <algorithm>

namespace korvel::DownloadListAssembly {

namespace {

// Executions sort by their state's name; the two stored with underscores
// keep them.
QString statusSortName(PlaylistExecutionState state) {
    const QString wire = toWireName(state);
    return state == PlaylistExecutionState::awaitingChoice ? QStringLiteral("awaitingChoice") : wire;
}

// Lower-cases only the text, so the query must already be lower case; an absent text doesn't
// match.
bool containsQuery(const std::optional<QString>& text, const QString& query) {
    return text && text->toLower().contains(query);
}

} // namespace

bool matchesExecutionSearch(const QString& rawQuery, const PlaylistExecutionSession& session,
                            const PlaylistExecutionHistorySummary* summary, bool hasVisibleDownloads) {
    const QString query = rawQuery.trimmed().toLower();
    // An execution with visible downloads passes whatever its own texts say; the fields below
    // matter only to one without them.
    if (query.isEmpty() || hasVisibleDownloads)
        return true;
    if (containsQuery(session.title, query) || containsQuery(session.uploader, query) ||
        containsQuery(session.sourceUrl, query) || containsQuery(session.canonicalSourceUrl, query))
        return true;
    // The summary may be null, and then only the session's own fields count.
    return summary && (containsQuery(summary->firstTitle, query) || containsQuery(summary->firstAuthor, query) ||
                       containsQuery(summary->firstUrl, query));
}

void sortExecutions(QList<PlaylistExecutionSession>& sessions, SortOption option) {
    using S = PlaylistExecutionSession;
    // Descending order swaps the operands instead of reversing the sorted list, which would also
    // turn ties around.
    const auto byText = [](auto key, bool ascending) {
        return [key, ascending](const S& a, const S& b) {
            const QString ka = key(a).toLower();
            const QString kb = key(b).toLower();
            return ascending ? ka < kb : kb < ka;
        };
    };
    switch (option) {
    case SortOption::dateOldest:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) { return a.createdAt < b.createdAt; });
        return;
    case SortOption::nameAZ:
        std::stable_sort(sessions.begin(), sessions.end(), byText([](const S& s) { return s.title; }, true));
        return;
    case SortOption::nameZA:
        std::stable_sort(sessions.begin(), sessions.end(), byText([](const S& s) { return s.title; }, false));
        return;
    case SortOption::uploaderAZ:
        // A missing uploader counts as empty text and so comes ahead of the named ones.
        std::stable_sort(sessions.begin(), sessions.end(),
                         byText([](const S& s) { return s.uploader.value_or(QString()); }, true));
        return;
    case SortOption::status:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) {
            return statusSortName(a.state) < statusSortName(b.state);
        });
        return;
    // Options without a case of their own fall back to newest first.
    default:
        std::stable_sort(sessions.begin(), sessions.end(), [](const S& a, const S& b) { return a.createdAt > b.createdAt; });
        return;
    }
}

QList<DownloadListItem> assemble(const DownloadListAssemblyInput& input) {
    return DownloadListAssembler().assemble(input).items;
}

} // namespace korvel::DownloadListAssembly
