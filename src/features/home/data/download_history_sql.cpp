/*
 * Builds the SQL text of the paged download history together with its list of bound values;
 * nothing here runs a statement. Placeholders are positional, so the pieces that append to the
 * shared `vars` must be built in the order in which they stand in the final text. candidates()
 * picks one of three statements that return a page of entry keys, summaries() takes such keys and
 * computes their counts, sizes and revisions, and count() totals the entries. members() pages
 * through the downloads of one entry, and refresh() turns loaded entries back into candidate rows.
 * Executions and download groups can describe the same downloads, so a group whose key belongs to
 * an execution is left out of the listing.
 */
#include "features/home/data/download_history_sql.h"

#include "core/database/history_expressions.h"
#include "core/utils/text_folding.h"
#include "core/database/text_folding_function.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace korvel::DownloadHistorySql {

namespace {

using HistoryExpressions::entryKey;
using HistoryExpressions::groupedEntryTest;
using HistoryExpressions::kVisible;

// Lower case and with the leading dot, because the tests compare them with the end of
// LOWER(filename).
const QStringList kVideoExtensions{".mp4", ".mkv", ".webm", ".avi", ".mov", ".flv", ".m4v"};
const QStringList kAudioExtensions{".mp3", ".m4a", ".aac", ".wav", ".flac", ".ogg", ".opus"};
const QStringList kImageExtensions{".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp", ".avif"};
// Carries its own parentheses so it can stand directly after IN or NOT IN. A status that is not
// listed here gives is_terminal = 0, and one such member keeps its whole group unfinished.
const QString kTerminalStatuses = QStringLiteral("('completed', 'failed', 'cancelled')");
const QString kTerminalExecutionStates =
    QStringLiteral("('completed', 'completed_with_errors', 'needs_attention', 'cancelled', 'failed')");
// Belongs with likePattern(), which puts a backslash before characters that must match literally.
// Without the ESCAPE clause SQLite would treat that backslash as ordinary text.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

// Column text and search text have to be folded alike, or LIKE would miss matches; foldedSearch()
// does the same for the text the user typed.
QString foldedSql(const QString& expression)
{
    return kFoldFunction + QLatin1Char('(') + expression + QLatin1Char(')');
}

QString visible(const QString& alias)
{
    return QStringLiteral("%1.is_vaulted = 0 AND %1.history_visible = 1").arg(alias);
}

// Appends one value for each mark it writes, so it must be called where its text belongs in the
// statement. A QSet has no fixed iteration order; sorting makes equal sets give the same arguments
// in the same order. An empty set yields an empty list, and both callers skip the condition in
// that case.
QString sortedList(const QSet<QString>& values, SqlArgs& vars)
{
    QStringList sorted(values.cbegin(), values.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList marks;
    for (const QString& value : sorted) {
        vars.emplace_back(value);
        marks << QStringLiteral("?");
    }
    return marks.join(QStringLiteral(", "));
}

// In `%%2` the first percent sign stays as the LIKE wildcard and %2 takes the extension:
// d.filename with .mp4 becomes LOWER(d.filename) LIKE '%.mp4'. The outer parentheses keep the OR
// list intact when a caller joins it to other conditions with AND. Nothing is bound.
QString imageFilenameSql(const QString& expression, const QStringList& extensions = kImageExtensions)
{
    QStringList tests;
    for (const QString& extension : extensions)
        tests << QStringLiteral("LOWER(%1) LIKE '%%2'").arg(expression, extension);
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Takes either a table alias or a full column name: `d` becomes `d.filename`, while a name that
// already contains a dot is used as it is.
QString extensionSql(const QString& alias, const QStringList& extensions)
{
    return imageFilenameSql(alias.contains(QLatin1Char('.')) ? alias : alias + QStringLiteral(".filename"), extensions);
}

// The kind and group id follow from the entry key, so they cannot disagree with it.
QString kindFromKey(const QString& key)
{
    // The lengths given to substr must equal the prefix lengths, 7 for 'source:' and 'tiktok:' and
    // 8 for 'gallery:'. A key with any other prefix is read as a single download, so a new kind of
    // group needs its own branch.
    return QStringLiteral("CASE WHEN substr(%1, 1, 7) = 'source:' THEN 'source_group'"
                          " WHEN substr(%1, 1, 7) = 'tiktok:' THEN 'tiktok_post'"
                          " WHEN substr(%1, 1, 8) = 'gallery:' THEN 'image_group' ELSE 'download' END")
        .arg(key);
}

// Cuts after the first colon only, so an id that contains colons itself survives: 'gallery:a:b'
// gives 'a:b'. A single download belongs to no group and gives NULL.
QString groupIdFromKey(const QString& key)
{
    return QStringLiteral("CASE WHEN substr(%1, 1, 9) = 'download:' THEN NULL ELSE substr(%1, instr(%1, ':') + 1) END").arg(key);
}

// Pads the id to 20 digits so that text order equals numeric order where entry_key breaks ties;
// unpadded, '10' would sort before '9'. This arg() fills only the lowest marker, %1, and leaves
// printf's `%020d` alone. Code that embeds the result must pass it through the multi-argument
// arg(), which does not scan inserted text for markers again.
QString ordinaryKey(const QString& idColumn)
{
    return QStringLiteral("'download:' || printf('%020d', %1)").arg(idColumn);
}

// Derives the value that an execution's downloads carry in downloads.playlist_id. A single_media
// session 'hero-7' gives 'single_hero-7', and a session without a playlist id gives 'batch_' plus
// its own id. Otherwise the playlist id is followed by '__sel_' and the first 16 characters of the
// session id, without dashes and in lower case, which keeps two selections from one playlist
// apart. members() and refresh() take the same id from downloadGroupId(), so the two must agree.
QString executionGroupIdSql(const QString& s = QStringLiteral("s"))
{
    return QStringLiteral("CASE WHEN %1.source_kind = 'single_media' AND %1.id LIKE 'hero-%' THEN 'single_' || %1.id"
                          " WHEN %1.source_playlist_id IS NULL OR TRIM(%1.source_playlist_id) = '' THEN 'batch_' || %1.id"
                          " ELSE %1.source_playlist_id || '__sel_' || LOWER(SUBSTR(REPLACE(%1.id, '-', ''), 1, 16)) END")
        .arg(s);
}

// An item counts as materialized when it points to a download, lists download ids, or is in one of
// the four states named here. Both a blank text and '[]' mean that the id list is empty. `i` is
// the alias of the item table in the surrounding query.
QString itemMaterializedSql(const QString& i)
{
    return QStringLiteral("(%1.download_id IS NOT NULL OR (%1.download_ids_json IS NOT NULL AND TRIM(%1.download_ids_json) NOT IN ('', '[]'))"
                          " OR %1.state IN ('queued', 'downloading', 'post_processing', 'completed'))")
        .arg(i);
}

// Decides whether an execution gets a history row of its own. With the projection 'item' it does
// so only in one of the three failure states and only if nothing else represents it: no
// materialized item and no download in its group. The text names the session `s`, so the
// surrounding query must use that alias.
QString executionUsesHistoryRowSql()
{
    return QStringLiteral("(s.history_projection != 'item' OR (s.state IN ('failed', 'completed_with_errors', 'needs_attention')"
                          " AND NOT EXISTS (SELECT 1 FROM playlist_execution_items history_item WHERE history_item.execution_id = s.id AND %1)"
                          " AND NOT EXISTS (SELECT 1 FROM downloads history_output WHERE history_output.playlist_id = %2)))")
        .arg(itemMaterializedSql(QStringLiteral("history_item")), executionGroupIdSql());
}

// An execution is shown if its group has at least one visible download, or if it has produced
// nothing yet, neither a download nor a materialized item. If it has three downloads and all three
// are hidden, the first test fails and so does the second, because downloads exist; the execution
// then disappears with them. Like the test above, it relies on the alias `s`.
QString executionHasVisibleHistorySql(const QString& groupId)
{
    return QStringLiteral("(EXISTS (SELECT 1 FROM downloads visibility_visible WHERE visibility_visible.playlist_id = %1 AND %2)"
                          " OR (NOT EXISTS (SELECT 1 FROM downloads visibility_any WHERE visibility_any.playlist_id = %1)"
                          " AND NOT EXISTS (SELECT 1 FROM playlist_execution_items materialized_item WHERE materialized_item.execution_id = s.id AND %3)))")
        .arg(groupId, visible(QStringLiteral("visibility_visible")), itemMaterializedSql(QStringLiteral("materialized_item")));
}

// Gives each execution the key its downloads would have as a source group: a session 'x1' without
// a playlist id maps to 'source:batch_x1'. The download side joins on this key to drop that group,
// and the execution side uses it to reach the totals of its downloads.
QString executionGroupKeysCte()
{
    return QStringLiteral("execution_group_keys AS (SELECT s.id AS execution_id, %1 AS group_id, 'source:' || %1 AS entry_key"
                          " FROM playlist_execution_sessions s WHERE %2)")
        .arg(executionGroupIdSql(), executionUsesHistoryRowSql());
}

// `folded` are expressions already folded: a download's title is read as
// stored folded, the others are folded here.
QString searchTerms(const QStringList& folded, SqlArgs& vars, const QString& pattern)
{
    // The pattern is bound once per column, since each `?` consumes a value of its own. The terms
    // come back without outer parentheses, which the caller has to add before joining them with
    // AND.
    QStringList terms;
    for (const QString& column : folded) {
        terms << column + kLike;
        vars.emplace_back(pattern);
    }
    return terms.join(QStringLiteral(" OR "));
}

// Trimming comes first so that blank input counts as no search; callers add no search condition
// when the result is empty.
QString foldedSearch(const DownloadHistoryQuery& query)
{
    return foldForSearch(query.searchQuery.trimmed());
}

// Lower ranks sort first under the ascending 'status' option, from running through waiting and
// paused to finished. Statuses that belong to the same stage share a number, and an unknown status
// goes last with 8.
QString downloadStatusRankSql(const QString& column)
{
    return QStringLiteral("CASE %1 WHEN 'downloading' THEN 0 WHEN 'postProcessing' THEN 1 WHEN 'merging' THEN 1"
                          " WHEN 'remuxing' THEN 1 WHEN 'converting' THEN 1 WHEN 'pending' THEN 2 WHEN 'queued' THEN 2"
                          " WHEN 'waitingForNetwork' THEN 3 WHEN 'paused' THEN 4 WHEN 'failed' THEN 5 WHEN 'completed' THEN 6"
                          " WHEN 'cancelled' THEN 7 ELSE 8 END")
        .arg(column);
}

// Uses the scale of downloadStatusRankSql() so that both kinds of rows mix in one list: 'active'
// gets 0 like 'downloading', and 'preparing' gets 2 like 'queued'. A number changed in one
// function must be changed in the other too.
QString executionStatusRankSql(const QString& column)
{
    return QStringLiteral("CASE %1 WHEN 'active' THEN 0 WHEN 'preparing' THEN 2 WHEN 'queueing' THEN 2 WHEN 'enumerating' THEN 2"
                          " WHEN 'needs_attention' THEN 5 WHEN 'completed_with_errors' THEN 5 WHEN 'failed' THEN 5"
                          " WHEN 'completed' THEN 6 WHEN 'cancelled' THEN 7 ELSE 8 END")
        .arg(column);
}

// These are aggregates over the members of one entry and only make sense under the GROUP BY in
// all_download_candidates. MIN over the status rank lets the most active member decide: a group
// with ranks 6, 6 and 0 sorts as 0.
QString downloadCandidateSortSql(const QString& column)
{
    if (column == QLatin1String("sort_name"))
        return foldedSql(QStringLiteral("COALESCE(MAX(vd.playlist_title), MIN(vd.title), MIN(vd.filename))"));
    if (column == QLatin1String("sort_size"))
        return QStringLiteral("COALESCE(SUM(vd.total_bytes), 0)");
    if (column == QLatin1String("sort_status"))
        return QStringLiteral("MIN(") + downloadStatusRankSql(QStringLiteral("vd.status")) + QLatin1Char(')');
    if (column == QLatin1String("sort_duration"))
        return QStringLiteral("COALESCE(SUM(vd.duration), 0)");
    if (column == QLatin1String("sort_views"))
        return QStringLiteral("COALESCE(SUM(vd.view_count), 0)");
    if (column == QLatin1String("sort_uploader"))
        return foldedSql(QStringLiteral("COALESCE(MIN(vd.uploader), '')"));
    // The date sort never gets here, because genericCandidates() already carries sort_date as a
    // fixed column and skips this call for it.
    throw std::invalid_argument("column");
}

// The counterpart for executions. Title, state and uploader come from the session, while the sums
// come from `adc`, the download group joined to it. That join is a LEFT JOIN, so an execution
// without visible downloads has NULL there and falls back to 0.
QString executionCandidateSortSql(const QString& column)
{
    if (column == QLatin1String("sort_name"))
        return foldedSql(QStringLiteral("s.title"));
    if (column == QLatin1String("sort_size"))
        return QStringLiteral("COALESCE(adc.sort_size, 0)");
    if (column == QLatin1String("sort_status"))
        return executionStatusRankSql(QStringLiteral("s.state"));
    if (column == QLatin1String("sort_duration"))
        return QStringLiteral("COALESCE(adc.sort_duration, 0)");
    if (column == QLatin1String("sort_views"))
        return QStringLiteral("COALESCE(adc.sort_views, 0)");
    if (column == QLatin1String("sort_uploader"))
        return foldedSql(QStringLiteral("COALESCE(s.uploader, adc.sort_uploader, '')"));
    throw std::invalid_argument("column");
}

QString direction(const SortSpec& spec)
{
    return spec.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

// Executions that stand for download statuses, in the order the names first ask for them.
QStringList executionStatesForStatuses(const QSet<QString>& statusNames)
{
    // Sorting the names first makes the resulting order independent of the set. The names pending
    // and queued ask for the same three states, which `add` lists once. paused and
    // waitingForNetwork have no matching execution state, so a filter made only of those returns
    // an empty list.
    QStringList names(statusNames.cbegin(), statusNames.cend());
    std::sort(names.begin(), names.end());
    QStringList states;
    const auto add = [&states](std::initializer_list<const char*> values) {
        for (const char* value : values)
            if (!states.contains(QLatin1String(value)))
                states << QLatin1String(value);
    };
    for (const QString& name : names) {
        if (name == QLatin1String("pending") || name == QLatin1String("queued"))
            add({"enumerating", "preparing", "queueing"});
        else if (QStringList{"downloading", "postProcessing", "merging", "remuxing", "converting"}.contains(name))
            add({"active"});
        else if (name == QLatin1String("completed"))
            add({"completed"});
        else if (name == QLatin1String("failed"))
            add({"completed_with_errors", "needs_attention", "failed"});
        else if (name == QLatin1String("cancelled"))
            add({"cancelled"});
    }
    return states;
}

// Binds the cursor's value in the type of the sort column, because SQLite orders numbers and text
// differently and a wrongly typed value would compare wrongly.
void bindSortValue(const DownloadHistoryCursor& cursor, const SortSpec& spec, SqlArgs& vars)
{
    switch (spec.kind) {
    case SortValueKind::date:
        // A cursor without a date binds NULL. No comparison with NULL is true, so the page after
        // such a cursor is empty.
        vars.emplace_back(cursor.dateValue ? SqlValue(toSecondsSinceEpoch(*cursor.dateValue)) : SqlValue());
        return;
    case SortValueKind::text:
        vars.emplace_back(cursor.textValue);
        return;
    case SortValueKind::number:
        vars.emplace_back(cursor.numberValue);
        return;
    }
}

// Columns every date-ordered candidate CTE shares, in this order.
QString groupedDownloadCandidatesCte(bool withTerminal)
{
    // The inner CASE marks unfinished members with 1, so the group is terminal only if the maximum
    // is 0. Members that are completed, failed and paused give 0, 0 and 1, hence is_terminal = 0.
    const QString terminal = withTerminal
        ? QStringLiteral(", CASE WHEN MAX(CASE WHEN status NOT IN %1 THEN 1 ELSE 0 END) = 0 THEN 1 ELSE 0 END AS is_terminal").arg(kTerminalStatuses)
        : QString();
    // A group is dated by its earliest visible member, so a download added later does not move the
    // group up the list.
    return QStringLiteral("grouped_download_candidates AS (SELECT g.entry_key AS entry_key, g.entry_key AS download_entry_key, %1 AS entry_kind,"
                          " %2 AS group_id, g.sort_date AS sort_date, NULL AS matched_count%3"
                          " FROM (SELECT %4 AS entry_key, MIN(created_at) AS sort_date%5 FROM downloads WHERE %6 AND %7 = 1 GROUP BY entry_key) g)")
        .arg(kindFromKey(QStringLiteral("g.entry_key")), groupIdFromKey(QStringLiteral("g.entry_key")),
             withTerminal ? QStringLiteral(", g.is_terminal AS is_terminal") : QString(), entryKey(), terminal, kVisible,
             groupedEntryTest());
}

// Keeps only the groups that no execution owns; the LEFT JOIN with IS NULL drops the others, which
// appear as execution rows instead. Ordinary downloads need no such step, since their keys start
// with 'download:' and the keys of executions with 'source:'.
QString admittedGroupedCte()
{
    return QStringLiteral("admitted_grouped_candidates AS (SELECT gdc.* FROM grouped_download_candidates gdc"
                          " LEFT JOIN execution_group_keys eg ON eg.entry_key = gdc.entry_key WHERE eg.entry_key IS NULL)");
}

// The ordinary (ungrouped) visible downloads as candidates, `rowFilter`
// (ending in "AND ") narrowing them further.
QString ordinaryCandidatesSelect(bool withTerminal, const QString& rowFilter = {})
{
    // row_status is an extra column of the terminal variant. The readers of that variant name
    // their columns, so it does not reach a UNION ALL, where the arms must have the same number of
    // columns.
    return QStringLiteral("SELECT %1 AS entry_key, %1 AS download_entry_key, 'download' AS entry_kind,"
                          " NULL AS group_id, created_at AS sort_date, NULL AS matched_count%2 FROM downloads WHERE %3%4 AND %5 = 0")
        .arg(ordinaryKey(QStringLiteral("id")),
             withTerminal ? QStringLiteral(", CASE WHEN status IN %1 THEN 1 ELSE 0 END AS is_terminal, status AS row_status").arg(kTerminalStatuses)
                          : QString(),
             rowFilter, kVisible, groupedEntryTest());
}

// NOT MATERIALIZED has SQLite fold the CTE into the query that reads it, so an ORDER BY with LIMIT
// can stop early on the index instead of first building a row for each ordinary download.
QString ordinaryCandidatesCte(bool withTerminal)
{
    // The WHERE repeats the partial index's own terms so the ordinary rows are
    // read from idx_downloads_history_ordinary_created in date order.
    return QStringLiteral("ordinary_candidates AS %1(%2)")
        .arg(withTerminal ? QStringLiteral("NOT MATERIALIZED ") : QString(), ordinaryCandidatesSelect(withTerminal));
}

// Each row carries two keys: 'execution:' plus the session id identifies the entry, while
// download_entry_key is the 'source:' key under which its downloads are found. Values used by
// `where` must already be in `vars`; the text added here binds nothing.
QString executionCandidatesCte(const QString& where, bool withTerminal)
{
    return QStringLiteral("execution_candidates AS (SELECT 'execution:' || s.id AS entry_key, eg.entry_key AS download_entry_key,"
                          " 'execution' AS entry_kind, s.id AS group_id, s.created_at AS sort_date, NULL AS matched_count%1"
                          " FROM playlist_execution_sessions s JOIN execution_group_keys eg ON eg.execution_id = s.id WHERE %2 AND %3)")
        .arg(withTerminal ? QStringLiteral(", CASE WHEN s.state IN %1 THEN 1 ELSE 0 END AS is_terminal").arg(kTerminalExecutionStates) : QString(),
             executionUsesHistoryRowSql(), where);
}

QString genericCandidates(const DownloadHistoryQuery& query, const SortSpec& spec, SqlArgs& vars)
{
    // The general statement for filters and for sorting by something other than date. It builds
    // the full candidate set before paging, because neither a filter match nor a sum over members
    // can be read in order from an index.
    const bool filters = query.hasDownloadFilters();
    const bool byDate = spec.column == QLatin1String("sort_date");
    const QString sortColumn = byDate ? QString() : QStringLiteral(", ") + spec.column;
    QStringList ctes;
    ctes << QStringLiteral("visible_downloads AS (SELECT d.*, %1 AS entry_key FROM downloads d WHERE %2)").arg(entryKey(), kVisible);
    ctes << executionGroupKeysCte();
    // The filter only decides which entries qualify. Sort values still come from the unfiltered
    // all_download_candidates, so a group of five downloads with two matches keeps the size of all
    // five and reports matched_count = 2.
    if (filters)
        ctes << QStringLiteral("matching_download_keys AS (SELECT %1 AS entry_key, COUNT(*) AS matched_count FROM downloads d WHERE %2 GROUP BY entry_key)")
                    .arg(entryKey(), downloadWhere(query, vars, QStringLiteral("d")));
    ctes << QStringLiteral("all_download_candidates AS (SELECT vd.entry_key AS entry_key, %1 AS entry_kind, %2 AS group_id,"
                           " MIN(vd.created_at) AS sort_date%3 FROM visible_downloads vd GROUP BY vd.entry_key)")
                .arg(kindFromKey(QStringLiteral("vd.entry_key")), groupIdFromKey(QStringLiteral("vd.entry_key")),
                     byDate ? QString() : QStringLiteral(", ") + downloadCandidateSortSql(spec.column) + QStringLiteral(" AS ") + spec.column);
    ctes << QStringLiteral("download_entries AS (SELECT adc.entry_key AS entry_key, adc.entry_key AS download_entry_key, adc.entry_kind AS entry_kind,"
                           " adc.group_id AS group_id, adc.sort_date AS sort_date%1, %2 AS matched_count FROM all_download_candidates adc%3"
                           " LEFT JOIN execution_group_keys eg ON eg.entry_key = adc.entry_key WHERE eg.entry_key IS NULL)")
                .arg(byDate ? QString() : QStringLiteral(", adc.") + spec.column,
                     filters ? QStringLiteral("mk.matched_count") : QStringLiteral("NULL"),
                     filters ? QStringLiteral(" JOIN matching_download_keys mk ON mk.entry_key = adc.entry_key") : QString());
    // Called only now because its values belong after those of downloadWhere() and before those of
    // the cursor, as in the text.
    const QString executionFilter = executionWhere(query, vars, executionGroupIdSql());
    ctes << QStringLiteral("execution_entries AS (SELECT 'execution:' || s.id AS entry_key, eg.entry_key AS download_entry_key,"
                           " 'execution' AS entry_kind, s.id AS group_id, s.created_at AS sort_date%1, NULL AS matched_count"
                           " FROM playlist_execution_sessions s JOIN execution_group_keys eg ON eg.execution_id = s.id"
                           " LEFT JOIN all_download_candidates adc ON adc.entry_key = eg.entry_key WHERE %2 AND %3)")
                .arg(byDate ? QString() : QStringLiteral(", ") + executionCandidateSortSql(spec.column) + QStringLiteral(" AS ") + spec.column,
                     executionUsesHistoryRowSql(), executionFilter);
    // UNION ALL with SELECT * pairs columns by position. Both sides therefore list the same order,
    // with the optional sort column between sort_date and matched_count.
    ctes << QStringLiteral("history_candidates AS (SELECT * FROM download_entries UNION ALL SELECT * FROM execution_entries)");
    const QString cursor = cursorWhere(query.cursor, spec, vars);
    vars.emplace_back(kFetchRows);
    Q_UNUSED(sortColumn);
    // The window count is taken after the cursor condition but before LIMIT. Without a cursor it
    // is the full number of matches; with one it covers only the rows still to come. entry_key as
    // second sort term gives rows with equal values a fixed order, which the cursor depends on.
    return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", "))
        + QStringLiteral(" SELECT history_candidates.*, COUNT(*) OVER() AS matching_count_total FROM history_candidates WHERE %1"
                         " ORDER BY %2 %3, entry_key %3 LIMIT ?")
              .arg(cursor, spec.column, direction(spec));
}

// UNION ALL matches columns by position and not by name, so the branches select through these
// shared lists to stay aligned.
const QString kCandidateColumns = QStringLiteral("entry_key, download_entry_key, entry_kind, group_id, sort_date, matched_count");
const QString kBoundedColumns = kCandidateColumns + QStringLiteral(", is_terminal");

// One branch's page: `order` is the sort date term, "+" before it when the
// branch must not walk the date index (few rows match, found by another index).
QString pageOf(const QString& name, const QString& columns, const QString& from, const QString& alias, const QString& extraWhere,
               const DownloadHistoryQuery& query, const SortSpec& spec, SqlArgs& vars, const QString& orderPrefix = {})
{
    // Appends the cursor values and then the limit, the order in which they appear in the text, so
    // calls have to follow the order of the CTEs. `from` may be a table name or a SELECT in
    // parentheses, and a non-empty `extraWhere` has to end in "AND ".
    const QString cursor = cursorWhere(query.cursor, spec, vars, alias);
    vars.emplace_back(kFetchRows);
    return QStringLiteral("%1 AS (SELECT %2 FROM %3 %4 WHERE %5%6 ORDER BY %7%4.sort_date %8, %4.entry_key %8 LIMIT ?)")
        .arg(name, columns, from, alias, extraWhere, cursor, orderPrefix, direction(spec));
}

QString dateOrderedCandidates(const DownloadHistoryQuery& query, const SortSpec& spec, SqlArgs& vars)
{
    // Each of the three branches is cut to kFetchRows by itself before they are merged. That loses
    // nothing: a row among the first n of the merged list is also among the first n of its own
    // branch. The same cursor is bound anew for each branch.
    QStringList ctes;
    ctes << executionGroupKeysCte() << groupedDownloadCandidatesCte(false) << admittedGroupedCte();
    ctes << pageOf(QStringLiteral("grouped_entries"), kCandidateColumns, QStringLiteral("admitted_grouped_candidates"), QStringLiteral("agc"), {},
                   query, spec, vars);
    ctes << ordinaryCandidatesCte(false);
    ctes << pageOf(QStringLiteral("ordinary_entries"), kCandidateColumns, QStringLiteral("ordinary_candidates"), QStringLiteral("oc"), {},
                   query, spec, vars);
    // executionWhere() has to run between the two pageOf() calls, since its condition stands
    // between their placeholders in the statement.
    ctes << executionCandidatesCte(executionWhere(query, vars, executionGroupIdSql()), false);
    ctes << pageOf(QStringLiteral("execution_entries"), kCandidateColumns, QStringLiteral("execution_candidates"), QStringLiteral("ec"), {},
                   query, spec, vars);
    ctes << QStringLiteral("history_candidates AS (SELECT * FROM grouped_entries UNION ALL SELECT * FROM ordinary_entries"
                           " UNION ALL SELECT * FROM execution_entries)");
    // The merged list can hold up to three times kFetchRows, so it is sorted and limited once
    // more. The total stays NULL because the branches are already cut and counting them would give
    // too low a number.
    vars.emplace_back(kFetchRows);
    return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", "))
        + QStringLiteral(" SELECT history_candidates.*, NULL AS matching_count_total FROM history_candidates"
                         " ORDER BY sort_date %1, entry_key %1 LIMIT ?")
              .arg(direction(spec));
}

// The candidate CTEs of the plain home view, without paging.
QStringList boundedCandidateCtes()
{
    // None of these CTEs binds a value, so boundedCandidates() and count() can both use them
    // without touching `vars`. Sharing them also keeps the total in step with the rows that are
    // listed.
    return {executionGroupKeysCte(), groupedDownloadCandidatesCte(true), admittedGroupedCte(), ordinaryCandidatesCte(true),
            executionCandidatesCte(executionHasVisibleHistorySql(executionGroupIdSql()), true)};
}

QString boundedCandidates(const DownloadHistoryQuery& query, const SortSpec& spec, SqlArgs& vars)
{
    QStringList ctes = boundedCandidateCtes();
    // The execution rows are read twice below, once for unfinished and once for finished entries.
    // MATERIALIZED evaluates their nested EXISTS tests a single time.
    ctes << QStringLiteral("materialized_execution_candidates AS MATERIALIZED (SELECT * FROM execution_candidates)");
    const QString active = QStringLiteral("is_terminal = 0 AND ");
    // Unfinished downloads are few among many finished ones: they are found
    // through the status index and sorted, not by walking every row by date.
    // The statistics only know the average rows per status, so the planner
    // is told how rare these statuses are.
    const QString unfinishedRows = QStringLiteral("(") + ordinaryCandidatesSelect(true, QStringLiteral(
        "likelihood(status IN ('pending', 'queued', 'downloading', 'postProcessing', 'merging', 'remuxing', 'converting', 'paused',"
        " 'waitingForNetwork'), 0.001) AND ")) + QLatin1Char(')');
    ctes << pageOf(QStringLiteral("active_grouped_candidates"), kBoundedColumns, QStringLiteral("admitted_grouped_candidates"),
                   QStringLiteral("agc"), active, query, spec, vars);
    // The status list in `unfinishedRows` and kTerminalStatuses have to cover the statuses between
    // them: an ordinary download whose status is in neither would appear in neither half of the
    // view.
    ctes << pageOf(QStringLiteral("active_ordinary_candidates"), kBoundedColumns, unfinishedRows, QStringLiteral("oc"),
                   active, query, spec, vars, QStringLiteral("+"));
    ctes << pageOf(QStringLiteral("active_execution_candidates"), kBoundedColumns, QStringLiteral("materialized_execution_candidates"),
                   QStringLiteral("ec"), active, query, spec, vars);
    ctes << QStringLiteral("active_candidates AS (SELECT * FROM active_grouped_candidates UNION ALL SELECT * FROM active_ordinary_candidates"
                           " UNION ALL SELECT * FROM active_execution_candidates)");
    // Takes the newest kBoundedTerminalEntries from one branch. Each branch needs the full number,
    // because all of the newest finished entries may come from the same one. No cursor is applied
    // here, and the limit is written into the text, so nothing is bound.
    const auto terminal = [](const char* name, const char* from) {
        return QStringLiteral("%1 AS (SELECT %2 FROM %3 WHERE is_terminal = 1 ORDER BY sort_date DESC, entry_key DESC LIMIT %4)")
            .arg(QLatin1String(name), kBoundedColumns, QLatin1String(from), QString::number(kBoundedTerminalEntries));
    };
    ctes << terminal("grouped_terminal_candidates", "admitted_grouped_candidates");
    ctes << terminal("ordinary_terminal_candidates", "ordinary_candidates");
    ctes << terminal("execution_terminal_candidates", "materialized_execution_candidates");
    ctes << QStringLiteral("terminal_pool AS (SELECT * FROM grouped_terminal_candidates UNION ALL SELECT * FROM ordinary_terminal_candidates"
                           " UNION ALL SELECT * FROM execution_terminal_candidates)");
    // Ranks the finished entries of the three branches together, so the limit holds for the view
    // as a whole and not per branch.
    ctes << QStringLiteral("ranked_terminal_candidates AS (SELECT *, ROW_NUMBER() OVER (ORDER BY sort_date DESC, entry_key DESC) AS terminal_rank"
                           " FROM terminal_pool)");
    // The columns are spelled out to leave out terminal_rank, which the other arm of the UNION ALL
    // does not have.
    ctes << QStringLiteral("bounded_candidates AS (SELECT * FROM active_candidates UNION ALL SELECT entry_key, download_entry_key, entry_kind,"
                           " group_id, sort_date, matched_count, is_terminal FROM ranked_terminal_candidates WHERE terminal_rank <= %1)")
                .arg(kBoundedTerminalEntries);
    // The finished entries meet the cursor only after they have been ranked and cut. Applied
    // earlier, the cursor would let each further page bring in another set of older finished
    // entries, and the limit would have no effect.
    const QString cursor = cursorWhere(query.cursor, spec, vars);
    vars.emplace_back(kFetchRows);
    return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", "))
        + QStringLiteral(" SELECT entry_key, download_entry_key, entry_kind, group_id, sort_date, matched_count, NULL AS matching_count_total"
                         " FROM bounded_candidates WHERE %1 ORDER BY sort_date DESC, entry_key DESC LIMIT ?")
              .arg(cursor);
}

// A condition that evaluates to NULL falls into ELSE and counts as 0. COALESCE covers the case of
// no rows at all, where SUM returns NULL.
QString sumWhen(const QString& condition, const QString& name)
{
    return QStringLiteral("COALESCE(SUM(CASE WHEN %1 THEN 1 ELSE 0 END), 0) AS %2").arg(condition, name);
}

} // namespace

// Translates the sort option into a column, a direction and a value type. The column name goes
// into the SQL as text, so it must come from this table and not from the option itself.
SortSpec sortSpec(const QString& sortOption)
{
    static const QList<std::pair<QString, SortSpec>> table{
        {QStringLiteral("dateOldest"), {QStringLiteral("sort_date"), false, SortValueKind::date}},
        {QStringLiteral("nameAZ"), {QStringLiteral("sort_name"), false, SortValueKind::text}},
        {QStringLiteral("nameZA"), {QStringLiteral("sort_name"), true, SortValueKind::text}},
        {QStringLiteral("sizeLargest"), {QStringLiteral("sort_size"), true, SortValueKind::number}},
        {QStringLiteral("sizeSmallest"), {QStringLiteral("sort_size"), false, SortValueKind::number}},
        {QStringLiteral("status"), {QStringLiteral("sort_status"), false, SortValueKind::number}},
        {QStringLiteral("durationLongest"), {QStringLiteral("sort_duration"), true, SortValueKind::number}},
        {QStringLiteral("durationShortest"), {QStringLiteral("sort_duration"), false, SortValueKind::number}},
        {QStringLiteral("viewsHighest"), {QStringLiteral("sort_views"), true, SortValueKind::number}},
        {QStringLiteral("uploaderAZ"), {QStringLiteral("sort_uploader"), false, SortValueKind::text}},
    };
    for (const auto& [name, spec] : table)
        if (name == sortOption)
            return spec;
    // 'dateNewest' is not in the table and is handled here, as is any option that is not known.
    return {QStringLiteral("sort_date"), true, SortValueKind::date};
}

// The backslash must be escaped first; done last, it would double the backslashes just added
// before % and _. The text 50%_a becomes %50\%\_a%, which finds those characters literally
// anywhere in a column.
QString likePattern(const QString& folded)
{
    QString escaped = folded;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Returns the condition for a single download under `alias`. Values are appended in the same
// sequence as the conditions, so a new condition must append its own where its text is added.
// Because the alias is free, executionWhere() can reuse the whole filter inside a subquery.
QString downloadWhere(const DownloadHistoryQuery& query, SqlArgs& vars, const QString& alias)
{
    const QString a = alias + QLatin1Char('.');
    QStringList conditions{visible(alias)};
    const QString search = foldedSearch(query);
    if (!search.isEmpty()) {
        // title_folded is read as it is stored, while the other columns are folded while the query
        // runs. The order of this list does not matter for binding, since all six placeholders
        // receive the same pattern.
        const QStringList columns{QStringLiteral("COALESCE(%1title_folded, '')").arg(a),
                                  foldedSql(a + QStringLiteral("filename")),
                                  foldedSql(QStringLiteral("COALESCE(%1uploader, '')").arg(a)),
                                  foldedSql(a + QStringLiteral("url")),
                                  foldedSql(QStringLiteral("COALESCE(%1source_url, '')").arg(a)),
                                  foldedSql(QStringLiteral("COALESCE(%1playlist_title, '')").arg(a))};
        conditions << QLatin1Char('(') + searchTerms(columns, vars, likePattern(search)) + QLatin1Char(')');
    }
    if (query.hasPlatform()) {
        conditions << a + QStringLiteral("platform = ?");
        vars.emplace_back(query.platform->trimmed());
    }
    if (!query.statusNames.isEmpty())
        conditions << a + QStringLiteral("status IN (") + sortedList(query.statusNames, vars) + QLatin1Char(')');
    // The date range includes its start and excludes its end, so two ranges that meet at midnight
    // never contain the same download.
    if (query.createdFrom) {
        conditions << a + QStringLiteral("created_at >= ?");
        vars.emplace_back(toSecondsSinceEpoch(*query.createdFrom));
    }
    if (query.createdBefore) {
        conditions << a + QStringLiteral("created_at < ?");
        vars.emplace_back(toSecondsSinceEpoch(*query.createdBefore));
    }
    if (query.tab == QLatin1String("video"))
        conditions << extensionSql(alias, kVideoExtensions);
    else if (query.tab == QLatin1String("audio"))
        conditions << extensionSql(alias, kAudioExtensions);
    else if (query.tab == QLatin1String("image"))
        conditions << extensionSql(alias, kImageExtensions);
    QList<qint64> progressIds(query.watchProgressDownloadIds.cbegin(), query.watchProgressDownloadIds.cend());
    std::sort(progressIds.begin(), progressIds.end());
    // Appends the ids when it is called, not when it is defined, so it must run exactly where its
    // marks enter the text. Each branch below calls it at most once.
    const auto idList = [&vars, &progressIds] {
        QStringList marks;
        for (const qint64 id : progressIds) {
            vars.emplace_back(id);
            marks << QStringLiteral("?");
        }
        return marks.join(QStringLiteral(", "));
    };
    // With ids 3 and 7 in progress, 'watching' finds exactly these two, and 'unwatched' leaves
    // them out although their is_watched is 0. When nothing is in progress, 'watching' turns into
    // a condition that is never true, so it returns no rows. Other filter values add no condition.
    if (query.watchFilter == QLatin1String("watched")) {
        conditions << a + QStringLiteral("is_watched = 1");
    } else if (query.watchFilter == QLatin1String("watching")) {
        conditions << (progressIds.isEmpty() ? QStringLiteral("0 = 1") : a + QStringLiteral("id IN (") + idList() + QLatin1Char(')'));
    } else if (query.watchFilter == QLatin1String("unwatched")) {
        conditions << a + QStringLiteral("is_watched = 0");
        if (!progressIds.isEmpty())
            conditions << a + QStringLiteral("id NOT IN (") + idList() + QLatin1Char(')');
    }
    QStringList tags(query.tags.cbegin(), query.tags.cend());
    std::sort(tags.begin(), tags.end());
    // Each tag gets an EXISTS of its own, so a download must carry all the chosen tags; a single
    // IN list would accept any one of them.
    for (const QString& tag : tags) {
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM download_tags dt WHERE dt.download_id = %1id AND dt.tag = ?)").arg(a);
        vars.emplace_back(tag.trimmed().toLower());
    }
    return conditions.join(QStringLiteral(" AND "));
}

// The counterpart of downloadWhere() for the session `s`. An execution may match through its own
// columns or through the visible downloads of its group, which are found by `groupId`, an SQL
// expression and not a bound value.
QString executionWhere(const DownloadHistoryQuery& query, SqlArgs& vars, const QString& groupId)
{
    QStringList conditions{executionHasVisibleHistorySql(groupId)};
    const QString search = foldedSearch(query);
    if (!search.isEmpty()) {
        const QString pattern = likePattern(search);
        // `own` has to be built before `members`, since its placeholders come first in the
        // combined condition. An execution is found even if only one of its visible downloads
        // contains the search text.
        const QString own = searchTerms({foldedSql(QStringLiteral("s.title")), foldedSql(QStringLiteral("s.source_url")),
                                         foldedSql(QStringLiteral("COALESCE(s.uploader, '')"))},
                                        vars, pattern);
        const QString members = searchTerms({QStringLiteral("COALESCE(ed.title_folded, '')"),
                                             foldedSql(QStringLiteral("ed.filename")),
                                             foldedSql(QStringLiteral("COALESCE(ed.uploader, '')"))},
                                            vars, pattern);
        conditions << QStringLiteral("(%1 OR EXISTS (SELECT 1 FROM downloads ed WHERE ed.playlist_id = %2 AND %3 AND (%4)))")
                          .arg(own, groupId, visible(QStringLiteral("ed")), members);
    }
    if (query.hasPlatform()) {
        conditions << QStringLiteral("s.source_platform = ?");
        vars.emplace_back(query.platform->trimmed());
    }
    if (query.createdFrom) {
        conditions << QStringLiteral("s.created_at >= ?");
        vars.emplace_back(toSecondsSinceEpoch(*query.createdFrom));
    }
    if (query.createdBefore) {
        conditions << QStringLiteral("s.created_at < ?");
        vars.emplace_back(toSecondsSinceEpoch(*query.createdBefore));
    }
    if (query.tab == QLatin1String("audio") || query.tab == QLatin1String("image"))
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM downloads md WHERE md.playlist_id = %1 AND %2 AND %3)")
                          .arg(groupId, visible(QStringLiteral("md")),
                               extensionSql(QStringLiteral("md"), query.tab == QLatin1String("audio") ? kAudioExtensions : kImageExtensions));
    // The session state and the members' statuses are alternatives: for 'completed', an execution
    // that is still active matches as soon as one visible download is completed. For 'paused' the
    // list of states is empty, so only the test on the members remains.
    if (!query.statusNames.isEmpty()) {
        const QStringList states = executionStatesForStatuses(query.statusNames);
        QStringList parts;
        if (!states.isEmpty()) {
            QStringList marks;
            for (const QString& state : states) {
                vars.emplace_back(state);
                marks << QStringLiteral("?");
            }
            parts << QStringLiteral("s.state IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        parts << QStringLiteral("EXISTS (SELECT 1 FROM downloads sd WHERE sd.playlist_id = %1 AND %2 AND sd.status IN (%3))")
                     .arg(groupId, visible(QStringLiteral("sd")), sortedList(query.statusNames, vars));
        conditions << QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // Tags and watch state exist only on downloads. downloadWhere() binds the complete filter
    // again for `fd`, so one and the same member must pass search, platform, status and dates as
    // well as the tag or watch test.
    if (!query.tags.isEmpty() || query.watchFilter != QLatin1String("all"))
        conditions << QStringLiteral("EXISTS (SELECT 1 FROM downloads fd WHERE fd.playlist_id = %1 AND %2)")
                          .arg(groupId, downloadWhere(query, vars, QStringLiteral("fd")));
    return conditions.join(QStringLiteral(" AND "));
}

// Resumes after the last row seen by comparing values instead of skipping a number of rows, so
// rows added or removed before that point do not shift the page. Descending by date with a cursor
// at 100, it accepts dates below 100, and at exactly 100 only smaller entry keys.
QString cursorWhere(const std::optional<DownloadHistoryCursor>& cursor, const SortSpec& spec, SqlArgs& vars,
                    const QString& alias)
{
    // A condition that is always true lets callers place this text after WHERE or AND without a
    // special case.
    if (!cursor)
        return QStringLiteral("1 = 1");
    // The sort value is bound twice because the text compares it twice, once for a strict step and
    // once for equality; the key for the tie follows.
    bindSortValue(*cursor, spec, vars);
    bindSortValue(*cursor, spec, vars);
    vars.emplace_back(cursor->entryKey);
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const QString op = spec.descending ? QStringLiteral("<") : QStringLiteral(">");
    return QStringLiteral("(%1%2 %3 ? OR (%1%2 = ? AND %1entry_key %3 ?))").arg(prefix, spec.column, op);
}

// The two faster statements order their branches by date and apply no download filter, so any
// filter or any other sort option has to use the generic one. An unknown sort option goes there
// too, where sortSpec() turns it into newest first.
CandidateStatement candidateStatementFor(const DownloadHistoryQuery& query)
{
    if (query.hasDownloadFilters()
        || (query.sortOption != QLatin1String("dateNewest") && query.sortOption != QLatin1String("dateOldest")))
        return CandidateStatement::generic;
    return query.usesBoundedHomeProjection() ? CandidateStatement::boundedHome : CandidateStatement::dateOrdered;
}

QString candidates(const DownloadHistoryQuery& query, SqlArgs& vars)
{
    const SortSpec spec = sortSpec(query.sortOption);
    switch (candidateStatementFor(query)) {
    case CandidateStatement::generic:
        return genericCandidates(query, spec, vars);
    case CandidateStatement::boundedHome:
        return boundedCandidates(query, spec, vars);
    case CandidateStatement::dateOrdered:
        break;
    }
    return dateOrderedCandidates(query, spec, vars);
}

// Computes the details for the keys of one page. `rows` must not be empty, because VALUES needs at
// least one tuple. The statement has no ORDER BY, so results have to be matched to their entries
// by entry_key. The revision counters are read in the same statement as the data and so describe
// the same state of the database; their table is cross joined and must hold exactly one row, since
// a second one would duplicate each entry.
QString summaries(const QList<CandidateKey>& rows, SqlArgs& vars)
{
    QStringList tuples;
    // An execution binds three values and any other entry two, with a literal NULL as execution
    // id. NULL equals nothing in a join, so only executions pick up item figures.
    for (const CandidateKey& row : rows) {
        vars.emplace_back(row.entryKey);
        vars.emplace_back(row.downloadEntryKey);
        if (row.entryKind == QLatin1String("execution")) {
            vars.emplace_back(row.groupId);
            tuples << QStringLiteral("(?, ?, ?)");
        } else {
            tuples << QStringLiteral("(?, ?, NULL)");
        }
    }
    // The representative is the member with playlist_index 0, or else the one with the lowest id:
    // if 11 has index 1 and 12 has index 0, it is 12. COUNT(d.id) is used because the LEFT JOIN
    // leaves one row of NULLs for an entry without downloads, which COUNT(*) would count as 1.
    const QStringList summaryColumns{
        QStringLiteral("COALESCE(MIN(CASE WHEN d.playlist_index = 0 THEN d.id END), MIN(d.id)) AS representative_id"),
        QStringLiteral("COALESCE(MAX(d.playlist_title), MIN(d.title), MIN(d.filename)) AS entry_title"),
        QStringLiteral("COUNT(d.id) AS logical_member_count"),
        QStringLiteral("COUNT(d.id) AS output_count"),
        QStringLiteral("COALESCE(SUM(d.total_bytes), 0) AS sort_size"),
        QStringLiteral("COALESCE(SUM(d.downloaded_bytes), 0) AS downloaded_size"),
        sumWhen(QStringLiteral("d.status IN ('pending', 'queued')"), QStringLiteral("pending_count")),
        sumWhen(QStringLiteral("d.status IN ('downloading', 'postProcessing', 'merging', 'remuxing', 'converting')"), QStringLiteral("active_count")),
        sumWhen(QStringLiteral("d.status IN ('paused', 'waitingForNetwork')"), QStringLiteral("paused_waiting_count")),
        sumWhen(QStringLiteral("d.status = 'completed'"), QStringLiteral("completed_count")),
        sumWhen(QStringLiteral("d.status = 'failed'"), QStringLiteral("failed_count")),
        sumWhen(QStringLiteral("d.status = 'cancelled'"), QStringLiteral("cancelled_count")),
        sumWhen(QStringLiteral("LOWER(d.filename) LIKE '%.mp4'"), QStringLiteral("mp4_count")),
        sumWhen(QStringLiteral("LOWER(d.filename) LIKE '%.mp3'"), QStringLiteral("mp3_count")),
        sumWhen(QStringLiteral("(LOWER(d.filename) LIKE '%.jpg' OR LOWER(d.filename) LIKE '%.jpeg')"), QStringLiteral("jpg_count")),
        QStringLiteral("COALESCE(MAX(CASE WHEN d.status = 'downloading' AND d.download_method IS NOT NULL"
                       " AND d.download_method NOT IN ('ytdlp_post_once', 'native_direct_post_once') THEN 1 ELSE 0 END), 0) AS can_pause"),
    };
    // These run over visible_execution_items, which keeps an item if its download is visible or if
    // it was never materialized; a completed item whose download is hidden drops out. Checking and
    // recovering can overlap, since a live item may hold a probe lease during a
    // startup_grace_retry, while waiting excludes both. The CASE for the next start has no ELSE,
    // so other items give NULL and MIN ignores them.
    const QStringList itemColumns{
        QStringLiteral("COUNT(*) AS execution_item_count"),
        sumWhen(QStringLiteral("vei.state = 'completed'"), QStringLiteral("execution_completed_count")),
        sumWhen(QStringLiteral("vei.state IN ('failed', 'needs_attention')"), QStringLiteral("execution_failed_count")),
        sumWhen(QStringLiteral("vei.state = 'cancelled'"), QStringLiteral("execution_cancelled_count")),
        sumWhen(QStringLiteral("vei.state IN ('enriching', 'extracting', 'queued', 'downloading', 'post_processing')"), QStringLiteral("execution_active_count")),
        sumWhen(QStringLiteral("vei.state = 'missed'"), QStringLiteral("execution_missed_count")),
        sumWhen(QStringLiteral("vei.trigger_kind = 'liveWatch' AND vei.state = 'skeleton' AND vei.probe_lease_owner_id IS NULL"
                               " AND COALESCE(vei.archive_fallback_state, '') != 'startup_grace_retry'"),
                QStringLiteral("execution_waiting_live_count")),
        sumWhen(QStringLiteral("vei.trigger_kind = 'liveWatch' AND vei.probe_lease_owner_id IS NOT NULL"), QStringLiteral("execution_checking_live_count")),
        sumWhen(QStringLiteral("vei.trigger_kind = 'liveWatch' AND vei.archive_fallback_state = 'startup_grace_retry'"),
                QStringLiteral("execution_recovering_count")),
        QStringLiteral("MIN(CASE WHEN vei.trigger_kind = 'liveWatch' THEN vei.scheduled_start_at END) AS execution_next_start_at"),
    };
    // The join repeats the partial index's own key expression and terms, so
    // each entry's downloads come from idx_downloads_history_entry_summary.
    return QStringLiteral("WITH selected_candidates(entry_key, download_entry_key, execution_id) AS (VALUES %1),"
                          " download_summaries AS (SELECT sc.entry_key AS entry_key, %2 FROM selected_candidates sc"
                          " LEFT JOIN downloads d ON d.is_vaulted = 0 AND d.history_visible = 1 AND %3 = sc.download_entry_key"
                          " GROUP BY sc.entry_key),"
                          " visible_execution_items AS (SELECT i.* FROM playlist_execution_items i"
                          " JOIN selected_candidates sc ON sc.execution_id = i.execution_id"
                          " LEFT JOIN downloads ld ON ld.id = i.download_id"
                          " WHERE (ld.id IS NOT NULL AND ld.is_vaulted = 0 AND ld.history_visible = 1) OR NOT %4),"
                          " execution_item_state_summaries AS (SELECT vei.execution_id AS execution_id, %5"
                          " FROM visible_execution_items vei GROUP BY vei.execution_id),"
                          " execution_item_first AS (SELECT execution_id, title AS execution_first_title, author AS execution_first_author,"
                          " thumbnail AS execution_first_thumbnail, canonical_url AS execution_first_url,"
                          " source_platform AS execution_first_platform,"
                          " CASE WHEN state IN ('failed', 'needs_attention') THEN error_message END AS execution_first_failure_message"
                          " FROM (SELECT first_item.*, ROW_NUMBER() OVER (PARTITION BY first_item.execution_id"
                          " ORDER BY first_item.position, first_item.video_id) AS item_rank FROM visible_execution_items first_item)"
                          " WHERE item_rank = 1)"
                          " SELECT ds.*, eis.execution_item_count, eis.execution_completed_count, eis.execution_failed_count,"
                          " eis.execution_cancelled_count, eis.execution_active_count, eis.execution_missed_count,"
                          " COALESCE(eis.execution_waiting_live_count, 0) AS execution_waiting_live_count,"
                          " COALESCE(eis.execution_checking_live_count, 0) AS execution_checking_live_count,"
                          " COALESCE(eis.execution_recovering_count, 0) AS execution_recovering_count,"
                          " eif.execution_first_title, eif.execution_first_author, eif.execution_first_thumbnail, eif.execution_first_url,"
                          " eif.execution_first_platform, eif.execution_first_failure_message, eis.execution_next_start_at,"
                          " history_revision.membership AS history_membership_revision,"
                          " history_revision.lifecycle AS history_lifecycle_revision,"
                          " history_revision.metadata AS history_metadata_revision"
                          " FROM download_summaries ds CROSS JOIN download_history_revisions history_revision"
                          " LEFT JOIN selected_candidates sc ON sc.entry_key = ds.entry_key"
                          " LEFT JOIN execution_item_state_summaries eis ON eis.execution_id = sc.execution_id"
                          " LEFT JOIN execution_item_first eif ON eif.execution_id = sc.execution_id")
        .arg(tuples.join(QStringLiteral(", ")), summaryColumns.join(QStringLiteral(", ")), entryKey(),
             itemMaterializedSql(QStringLiteral("i")), itemColumns.join(QStringLiteral(", ")));
}

QString count(const DownloadHistoryQuery& query, SqlArgs& vars)
{
    // Adds the unfinished entries to the finished ones, the latter capped at the limit that
    // boundedCandidates() applies. With 12 unfinished and 30 finished entries and a limit above
    // 30, the result is 42. MIN with two arguments is SQLite's scalar function here, not the
    // aggregate.
    if (query.usesBoundedHomeProjection())
        return QStringLiteral("WITH ") + boundedCandidateCtes().join(QStringLiteral(", "))
            + QStringLiteral(", logical_candidates AS (SELECT is_terminal FROM admitted_grouped_candidates UNION ALL"
                             " SELECT is_terminal FROM ordinary_candidates UNION ALL SELECT is_terminal FROM execution_candidates)"
                             " SELECT COALESCE(SUM(CASE WHEN is_terminal = 0 THEN 1 ELSE 0 END), 0)"
                             " + MIN(COALESCE(SUM(CASE WHEN is_terminal = 1 THEN 1 ELSE 0 END), 0), %1) AS entry_count FROM logical_candidates")
                  .arg(kBoundedTerminalEntries);
    // Without filters the total is the sum of three separate counts: ordinary downloads, where
    // each row is an entry, groups that no execution owns, and executions that are visible. No
    // values are bound on this path.
    if (!query.hasDownloadFilters())
        return QStringLiteral("WITH %1, grouped_download_entries AS (SELECT %2 AS entry_key FROM downloads WHERE %3 AND %4 = 1 GROUP BY entry_key)"
                              " SELECT (SELECT COUNT(*) FROM downloads WHERE %3 AND %4 = 0)"
                              " + (SELECT COUNT(*) FROM grouped_download_entries g WHERE g.entry_key NOT IN (SELECT entry_key FROM execution_group_keys))"
                              " + (SELECT COUNT(*) FROM playlist_execution_sessions s WHERE %5 AND %6) AS entry_count")
            .arg(executionGroupKeysCte(), entryKey(), kVisible, groupedEntryTest(), executionUsesHistoryRowSql(),
                 executionHasVisibleHistorySql(executionGroupIdSql()));
    // Both conditions are built as separate statements because C++ does not fix the order in which
    // function arguments are evaluated, and the values of `eligible` must come before those of
    // `executions`.
    const QString eligible = downloadWhere(query, vars, QStringLiteral("d"));
    const QString executions = executionWhere(query, vars, executionGroupIdSql());
    // Downloads that belong to an execution with its own row are removed before grouping, so they
    // count once, through the execution. The test for such executions appears twice in the text,
    // which is possible because it binds nothing.
    return QStringLiteral("WITH eligible_downloads AS (SELECT d.* FROM downloads d WHERE %1),"
                          " download_entries AS (SELECT %2 AS entry_key FROM eligible_downloads d WHERE NOT EXISTS"
                          " (SELECT 1 FROM playlist_execution_sessions s WHERE %3 AND d.playlist_id = %4) GROUP BY entry_key),"
                          " execution_entries AS (SELECT 'execution:' || s.id AS entry_key FROM playlist_execution_sessions s WHERE %3 AND %5)"
                          " SELECT (SELECT COUNT(*) FROM download_entries) + (SELECT COUNT(*) FROM execution_entries) AS entry_count")
        .arg(eligible, entryKey(), executionUsesHistoryRowSql(), executionGroupIdSql(), executions);
}

// Selects the keys of one page of an entry's downloads. An entry that lacks the field its kind
// needs causes an exception before anything has been added to `vars`.
QString members(const DownloadHistoryEntry& entry, const std::optional<DownloadHistoryMemberCursor>& cursor, SqlArgs& vars)
{
    QStringList conditions{QStringLiteral("d.is_vaulted = 0"), QStringLiteral("d.history_visible = 1")};
    switch (entry.kind) {
    case DownloadHistoryEntryKind::download:
        if (!entry.representative)
            throw std::invalid_argument("entry has no representative download");
        conditions << QStringLiteral("d.id = ?");
        vars.emplace_back(entry.representative->id);
        break;
    case DownloadHistoryEntryKind::sourceGroup:
    case DownloadHistoryEntryKind::tiktokPost:
    case DownloadHistoryEntryKind::imageGroup:
        if (!entry.groupId)
            throw std::invalid_argument("entry has no group id");
        if (entry.kind == DownloadHistoryEntryKind::sourceGroup) {
            conditions << QStringLiteral("d.playlist_id = ?");
        } else if (entry.kind == DownloadHistoryEntryKind::tiktokPost) {
            conditions << QStringLiteral("d.source_kind = 'tiktok_post'") << QStringLiteral("d.source_selection_id = ?");
        } else {
            // The key of an image group stands for a URL, so the download method and the image
            // extensions are tested as well; another download from the same URL must not appear as
            // a member.
            conditions << QStringLiteral("d.download_method = 'gallerydl'") << QStringLiteral("d.url = ?")
                       << imageFilenameSql(QStringLiteral("d.filename"));
        }
        vars.emplace_back(*entry.groupId);
        break;
    case DownloadHistoryEntryKind::execution:
        if (!entry.executionSession)
            throw std::invalid_argument("entry has no execution");
        // For an execution entry groupId holds the session id, which downloads do not carry, so
        // the group id is taken from the session instead.
        conditions << QStringLiteral("d.playlist_id = ?");
        vars.emplace_back(entry.executionSession->downloadGroupId());
        break;
    }
    if (cursor) {
        // Compares the four sort values as one tuple, in the order of the ORDER BY below. Members
        // without an index come last through the leading 0 or 1. Their missing index is replaced
        // by the same large number on both sides, because a NULL there would make the comparison
        // unknown and lose the rows that follow.
        conditions << QStringLiteral("(CASE WHEN d.playlist_index IS NULL THEN 1 ELSE 0 END, COALESCE(d.playlist_index, 2147483647),"
                                     " d.created_at, d.id) > (?, ?, ?, ?)");
        vars.emplace_back(cursor->playlistIndexIsNull ? 1 : 0);
        vars.emplace_back(cursor->playlistIndex.value_or(2147483647));
        vars.emplace_back(toSecondsSinceEpoch(cursor->createdAt));
        vars.emplace_back(cursor->id);
    }
    // Asks for one row more than a page holds, so that its presence can show whether another page
    // follows.
    vars.emplace_back(kMemberPageSize + 1);
    return QStringLiteral("SELECT d.id, d.playlist_index, d.created_at FROM downloads d WHERE ") + conditions.join(QStringLiteral(" AND "))
        + QStringLiteral(" ORDER BY CASE WHEN d.playlist_index IS NULL THEN 1 ELSE 0 END, d.playlist_index, d.created_at, d.id LIMIT ?");
}

// Rebuilds candidate rows from entries already loaded, without reading a table; the columns match
// those of candidates() except for the total. `entries` must hold at least one entry, or VALUES
// would be left without a tuple.
QString refresh(const QList<DownloadHistoryEntry>& entries, SqlArgs& vars)
{
    QStringList tuples;
    for (const DownloadHistoryEntry& entry : entries) {
        vars.emplace_back(entry.entryKey);
        // An execution's downloads are filed under a 'source:' key, so that key is rebuilt here in
        // the form execution_group_keys uses. The other kinds are looked up by their own entry
        // key.
        vars.emplace_back(entry.kind == DownloadHistoryEntryKind::execution && entry.executionSession
                              ? QStringLiteral("source:") + entry.executionSession->downloadGroupId()
                              : entry.entryKey);
        vars.emplace_back(toSqlName(entry.kind));
        // A missing group id is bound as an empty text and a missing match count as -1, and NULLIF
        // in the tuple turns both back into NULL. A count is not negative, so -1 cannot be
        // mistaken for a real one.
        vars.emplace_back(entry.groupId.value_or(QString()));
        vars.emplace_back(toSecondsSinceEpoch(entry.sortDate));
        vars.emplace_back(entry.summary.matchedCount.value_or(-1));
        tuples << QStringLiteral("(?, ?, ?, NULLIF(?, ''), ?, NULLIF(?, -1))");
    }
    return QStringLiteral("WITH visible_candidates(entry_key, download_entry_key, entry_kind, group_id, sort_date, matched_count)"
                          " AS (VALUES %1) SELECT * FROM visible_candidates")
        .arg(tuples.join(QStringLiteral(", ")));
}

} // namespace korvel::DownloadHistorySql
