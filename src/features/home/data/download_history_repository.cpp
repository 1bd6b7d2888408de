/*
 * Reads the download history in pages and tells listeners when it has changed. A page is built in
 * steps inside one transaction: candidate rows give the order, a second select gives their
 * summaries, and representative downloads and execution sessions are loaded in batches to complete
 * the entries. Cursors and the cached matching count carry a query fingerprint and a revision,
 * which decide whether they may still be used. The watch turns table changes into delayed revision
 * reads and emits only when the revision differs from the last one it saw.
 */
#include "features/home/data/download_history_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_session.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/home/data/download_history_sql.h"
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "core/database/text_folding_function.h"

#include <QHash>
#include <QPointer>
#include <stdexcept>

namespace korvel {

namespace {

using DownloadHistorySql::CandidateKey;

// A change in one of these tables makes DownloadHistoryRevisionWatch schedule a probe.
const TableSet kHistoryTables{QStringLiteral("downloads"), QStringLiteral("download_tags"),
                              QStringLiteral("playlist_execution_sessions"), QStringLiteral("playlist_execution_items")};

// The time columns read through here hold whole seconds. Naming the unit keeps the number from
// being taken as the Instant's own tick.
Instant fromSeconds(const SqlValue& value)
{
    return Instant(std::chrono::seconds(value.toInt()));
}

// An empty string counts as absent, so that a caller's value_or falls back instead of keeping the
// empty text.
std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

DownloadHistoryRevision readRevisionIn(DatabaseSession& session)
{
    const SqlRows rows = session.connection().select(
        QStringLiteral("SELECT membership, lifecycle, metadata FROM download_history_revisions"));
    // The three counters are only meaningful as one set, so zero rows or several rows is an error
    // rather than a default revision.
    if (rows.size() != 1)
        throw std::runtime_error("download_history_revisions must hold exactly one row");
    return {rows[0].at(0).toInt(), rows[0].at(1).toInt(), rows[0].at(2).toInt()};
}

DownloadHistoryRevision revisionOfSummary(const SqlRow& row)
{
    return {row[QStringLiteral("history_membership_revision")].toInt(), row[QStringLiteral("history_lifecycle_revision")].toInt(),
            row[QStringLiteral("history_metadata_revision")].toInt()};
}

CandidateKey candidateKey(const SqlRow& row)
{
    return {row[QStringLiteral("entry_key")].toText(), row[QStringLiteral("download_entry_key")].toText(),
            row[QStringLiteral("entry_kind")].toText(), row[QStringLiteral("group_id")].optText()};
}

// Summaries keyed by entry key, for lookup while walking the candidate rows in order. The revision
// is read from the summary rows themselves, so it stays unset when there are none.
struct SummaryRows {
    QHash<QString, SqlRow> byKey;
    std::optional<DownloadHistoryRevision> revision;
};

SummaryRows loadSummaries(DatabaseSession& session, const SqlRows& rows)
{
    // No candidates means no statement is run. The unset revision tells pageJob to read it
    // separately.
    SummaryRows result;
    if (rows.empty())
        return result;
    QList<CandidateKey> keys;
    for (const SqlRow& row : rows)
        keys << candidateKey(row);
    SqlArgs vars;
    const QString sql = DownloadHistorySql::summaries(keys, vars);
    for (SqlRow& row : session.connection().select(sql, vars)) {
        result.revision = revisionOfSummary(row);
        result.byKey.insert(row[QStringLiteral("entry_key")].toText(), std::move(row));
    }
    return result;
}

// Ids without a row are simply missing from the result, so callers test for presence before they
// use one.
QHash<qint64, DownloadEntity> loadDownloadsByIds(DatabaseSession& session, const QList<qint64>& ids)
{
    QHash<qint64, DownloadEntity> downloads;
    for (const TableRow& row : DownloadSql::getDownloadsByIds(session, ids))
        downloads.insert(row.integer(QStringLiteral("id")), DownloadMapper::toDomain(row));
    return downloads;
}

std::optional<PlaylistExecutionHistorySummary> executionSummaryFromRow(const SqlRow& row)
{
    // A null item count marks a row without execution figures, which differs from an execution
    // that has zero items.
    if (row[QStringLiteral("execution_item_count")].isNull())
        return std::nullopt;
    const auto count = [&row](const char* name) { return row[QLatin1String(name)].toInt(); };
    const auto text = [&row](const char* name) { return row[QLatin1String(name)].optText(); };
    PlaylistExecutionHistorySummary summary;
    summary.itemCount = count("execution_item_count");
    summary.completedCount = count("execution_completed_count");
    summary.failedCount = count("execution_failed_count");
    summary.cancelledCount = count("execution_cancelled_count");
    summary.activeCount = count("execution_active_count");
    summary.waitingLiveCount = count("execution_waiting_live_count");
    summary.checkingLiveCount = count("execution_checking_live_count");
    summary.recoveringCount = count("execution_recovering_count");
    summary.missedCount = count("execution_missed_count");
    summary.firstTitle = text("execution_first_title");
    summary.firstAuthor = text("execution_first_author");
    summary.firstThumbnail = text("execution_first_thumbnail");
    summary.firstUrl = text("execution_first_url");
    summary.firstPlatform = text("execution_first_platform");
    summary.firstFailureMessage = text("execution_first_failure_message");
    if (const SqlValue& next = row[QStringLiteral("execution_next_start_at")]; !next.isNull())
        summary.nextStartAt = fromSeconds(next);
    return summary;
}

DownloadHistoryEntrySummary entrySummaryFromRow(const SqlRow& row, const std::optional<PlaylistExecutionHistorySummary>& execution,
                                                std::optional<qint64> matched, const std::optional<PlaylistExecutionSession>& session,
                                                const std::optional<DownloadEntity>& representative)
{
    const auto count = [&row](const char* name) { return row[QLatin1String(name)].toInt(); };
    DownloadHistoryEntrySummary summary;
    // An execution's own item count wins when it is at least 1: 12 items give 12 members whatever
    // logical_member_count says. With no execution summary, or a count of 0, the logical count is
    // used.
    summary.memberCount = execution && execution->itemCount >= 1 ? execution->itemCount : count("logical_member_count");
    summary.outputCount = count("output_count");
    summary.pendingCount = count("pending_count");
    summary.activeCount = count("active_count");
    summary.pausedWaitingCount = count("paused_waiting_count");
    summary.completedCount = count("completed_count");
    summary.failedCount = count("failed_count");
    summary.cancelledCount = count("cancelled_count");
    summary.totalBytes = count("sort_size");
    summary.downloadedBytes = count("downloaded_size");
    // Only formats that occur get a key: 3 mp4, 0 mp3 and 1 jpg give two keys, so a missing format
    // means none.
    for (const auto& [format, column] : {std::pair{"mp4", "mp4_count"}, std::pair{"mp3", "mp3_count"}, std::pair{"jpg", "jpg_count"}})
        if (const qint64 n = count(column); n > 0)
            summary.formatCounts.insert(QLatin1String(format), n);
    summary.matchedCount = matched;
    // The session is preferred over the representative download, since it describes the source of
    // the whole run. With neither, platform and sourceUrl keep their defaults.
    if (session) {
        summary.platform = session->sourcePlatform;
        summary.sourceUrl = nonBlank(session->canonicalSourceUrl).value_or(session->sourceUrl);
    } else if (representative) {
        summary.platform = representative->platform;
        summary.sourceUrl = representative->browserUrl();
    }
    summary.canPause = count("can_pause") > 0;
    return summary;
}

// Joins candidate rows, summaries, downloads and sessions into entries. Downloads and sessions are
// fetched once for the whole batch instead of once per entry. The result follows the order of the
// rows, not of the hash, and can be shorter than the rows because incomplete ones are skipped.
QList<DownloadHistoryEntry> materializeCandidateEntries(DatabaseSession& session, const SqlRows& rows,
                                                       const SummaryRows& summaries, bool downloadFilters)
{
    QList<qint64> representativeIds;
    for (const SqlRow& summary : summaries.byKey)
        if (const auto id = summary[QStringLiteral("representative_id")].optInt())
            representativeIds << *id;
    const QHash<qint64, DownloadEntity> downloads = loadDownloadsByIds(session, representativeIds);
    QSet<QString> executionIds;
    for (const SqlRow& row : rows)
        if (row[QStringLiteral("entry_kind")].toText() == QLatin1String("execution"))
            executionIds.insert(row[QStringLiteral("group_id")].toText());
    const QMap<QString, PlaylistExecutionSession> executions = PlaylistExecutionRows::sessionsByIds(session, executionIds);

    QList<DownloadHistoryEntry> entries;
    for (const SqlRow& row : rows) {
        const QString key = row[QStringLiteral("entry_key")].toText();
        const auto summaryIt = summaries.byKey.constFind(key);
        if (summaryIt == summaries.byKey.cend())
            continue;
        const SqlRow& summary = *summaryIt;
        DownloadHistoryEntry entry;
        entry.entryKey = key;
        entry.kind = downloadHistoryEntryKindFromSql(row[QStringLiteral("entry_kind")].toText());
        entry.groupId = row[QStringLiteral("group_id")].optText();
        if (entry.kind == DownloadHistoryEntryKind::execution) {
            // An execution entry can't be shown without its session, so a row whose session isn't
            // found is dropped. A missing representative, by contrast, only leaves that field
            // empty.
            const auto it = executions.constFind(entry.groupId.value_or(QString()));
            if (it == executions.cend())
                continue;
            entry.executionSession = *it;
            entry.executionSummary = executionSummaryFromRow(summary);
        }
        if (const auto id = summary[QStringLiteral("representative_id")].optInt(); id && downloads.contains(*id))
            entry.representative = downloads.value(*id);
        // Executions carry no matched count. For other entries it is the row's matched_count under
        // download filters; without them every output matches, so output_count serves: 4 outputs
        // give 4 matched.
        std::optional<qint64> matched;
        if (entry.kind != DownloadHistoryEntryKind::execution)
            matched = downloadFilters ? row[QStringLiteral("matched_count")].optInt()
                                      : std::optional(summary[QStringLiteral("output_count")].toInt());
        entry.summary = entrySummaryFromRow(summary, entry.executionSummary, matched, entry.executionSession, entry.representative);
        entry.title = summary[QStringLiteral("entry_title")].optText();
        // The session's title stands in only when the summary has none.
        if (!entry.title && entry.executionSession)
            entry.title = entry.executionSession->title;
        entry.sortDate = fromSeconds(row[QStringLiteral("sort_date")]);
        entries << std::move(entry);
    }
    return entries;
}

// Marks where the next page continues. Only the value field that fits the sort column's kind is
// set, and the entry key identifies the row itself, including among rows with equal sort values.
// The fingerprint and revision let later calls reject the cursor when the query or the history has
// changed.
DownloadHistoryCursor cursorFromRow(const SqlRow& row, const DownloadHistoryQuery& query, const DownloadHistoryRevision& revision)
{
    const DownloadHistorySql::SortSpec spec = DownloadHistorySql::sortSpec(query.sortOption);
    DownloadHistoryCursor cursor;
    cursor.entryKey = row[QStringLiteral("entry_key")].toText();
    const SqlValue& value = row[spec.column];
    switch (spec.kind) {
    case DownloadHistorySql::SortValueKind::date:
        cursor.dateValue = fromSeconds(value);
        break;
    case DownloadHistorySql::SortValueKind::text:
        cursor.textValue = value.toText();
        break;
    case DownloadHistorySql::SortValueKind::number:
        cursor.numberValue = value.toInt();
        break;
    }
    cursor.queryFingerprint = query.fingerprint();
    cursor.revision = revision;
    return cursor;
}

// Carries the page out of the database job together with whether a separate count was run, so that
// the repository updates its own counter after the await.
struct PageOutcome {
    DownloadHistoryPage page;
    bool countStatementRan = false;
};

// A copy of the repository's last count, taken before the job starts, so the job never touches the
// repository's members. The value holds only for the same fingerprint and a compatible revision.
struct CachedCount {
    std::optional<QString> fingerprint;
    std::optional<qint64> value;
    std::optional<DownloadHistoryRevision> revision;
};

// Builds the job that reads one page. It owns its query and cache copy, and everything in it reads
// through the one session it is given.
auto pageJob(DownloadHistoryQuery query, bool includeMatchingCount, CachedCount cache)
{
    return [query = std::move(query), includeMatchingCount, cache](DatabaseSession& session) -> PageOutcome {
        // This must come before the select, since the statement runs on the same connection the
        // folding function is set up on.
        ensureTextFoldingFunction(session.connection());
        SqlArgs vars;
        const QString sql = DownloadHistorySql::candidates(query, vars);
        SqlRows rows = session.connection().select(sql, vars);
        PageOutcome outcome;
        DownloadHistoryPage& page = outcome.page;
        // A row beyond pageSize is only evidence that another page exists. It is cut off here,
        // before summaries are loaded, and will be read again as part of the next page.
        page.hasMore = rows.size() > size_t(DownloadHistoryQuery::pageSize);
        if (page.hasMore)
            rows.resize(DownloadHistoryQuery::pageSize);
        const SummaryRows summaries = loadSummaries(session, rows);
        page.revision = summaries.revision ? *summaries.revision : readRevisionIn(session);
        // Checked before entries are built: if the history has changed since the cursor was made
        // in a way that matters to this query, continuing could repeat or skip entries. The caller
        // gets the exception and has to start from the first page. Impacts other than invalidate
        // let paging go on.
        if (query.cursor && query.cursor->revision
            && query.revisionImpact(*query.cursor->revision, page.revision) == DownloadHistoryRevisionImpact::invalidate)
            throw StaleDownloadHistoryCursorException();
        page.entries = materializeCandidateEntries(session, rows, summaries, query.hasDownloadFilters());
        // The count is sought from the cheapest source first: the total carried by the first
        // page's rows, then the cached value, then a statement of its own. An empty first page has
        // no row to carry the total, so it goes on to the other two.
        if (includeMatchingCount) {
            if (!query.cursor && !rows.empty())
                page.matchingCount = rows.front()[QStringLiteral("matching_count_total")].optInt();
            const QString fingerprint = query.fingerprint();
            if (!page.matchingCount && cache.fingerprint == fingerprint && cache.revision
                && !query.countInvalidatedBy(*cache.revision, page.revision))
                page.matchingCount = cache.value;
            if (!page.matchingCount) {
                SqlArgs countVars;
                const QString countSql = DownloadHistorySql::count(query, countVars);
                page.matchingCount = session.connection().scalar(countSql, countVars).toInt();
                outcome.countStatementRan = true;
            }
        }
        // Uses the last row kept, not the last entry built, so a row skipped while building
        // entries doesn't move the position back.
        if (page.hasMore)
            page.nextCursor = cursorFromRow(rows.back(), query, page.revision);
        return outcome;
    };
}

// Reads one page of the downloads inside an entry, with the same extra-row test for a further page
// as pageJob.
auto memberJob(DownloadHistoryEntry entry, std::optional<DownloadHistoryMemberCursor> cursor)
{
    return [entry = std::move(entry), cursor](DatabaseSession& session) -> DownloadHistoryMemberPage {
        SqlArgs vars;
        const QString sql = DownloadHistorySql::members(entry, cursor, vars);
        SqlRows rows = session.connection().select(sql, vars);
        DownloadHistoryMemberPage page;
        page.hasMore = rows.size() > size_t(DownloadHistorySql::kMemberPageSize);
        if (page.hasMore)
            rows.resize(DownloadHistorySql::kMemberPageSize);
        QList<qint64> ids;
        for (const SqlRow& row : rows)
            ids << row[QStringLiteral("id")].toInt();
        const QHash<qint64, DownloadEntity> downloads = loadDownloadsByIds(session, ids);
        // Walks the ids rather than the hash, because the hash has no order and the rows' order
        // must be kept.
        for (const qint64 id : ids)
            if (downloads.contains(id))
                page.downloads << downloads.value(id);
        if (page.hasMore) {
            // The position consists of playlist index, creation time and id. A null index is
            // flagged separately, so it can't be confused with a real index such as 0.
            const SqlRow& last = rows.back();
            DownloadHistoryMemberCursor next;
            next.playlistIndexIsNull = last[QStringLiteral("playlist_index")].isNull();
            next.playlistIndex = last[QStringLiteral("playlist_index")].optInt();
            next.createdAt = fromSeconds(last[QStringLiteral("created_at")]);
            next.id = last[QStringLiteral("id")].toInt();
            page.nextCursor = next;
        }
        return page;
    };
}

// Reloads given entries without paging. An entry the refresh select no longer returns is absent
// from the patch.
auto refreshJob(QList<DownloadHistoryEntry> entries)
{
    return [entries = std::move(entries)](DatabaseSession& session) -> DownloadHistoryLifecyclePatch {
        ensureTextFoldingFunction(session.connection());
        SqlArgs vars;
        const QString sql = DownloadHistorySql::refresh(entries, vars);
        const SqlRows rows = session.connection().select(sql, vars);
        const SummaryRows summaries = loadSummaries(session, rows);
        // One entry with a matched count is enough to take matched_count from the rows for the
        // whole batch. Executions get none either way.
        bool filters = false;
        for (const DownloadHistoryEntry& entry : entries)
            filters = filters || entry.summary.matchedCount.has_value();
        DownloadHistoryLifecyclePatch patch;
        patch.entries = materializeCandidateEntries(session, rows, summaries, filters);
        // Read in the same job as the entries, and from the table itself, so a revision is
        // available even when no row came back.
        patch.revision = readRevisionIn(session);
        return patch;
    };
}

} // namespace

DownloadHistoryRepository::DownloadHistoryRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<TimerSource> timers)
    : m_database(std::move(database))
    , m_timers(std::move(timers))
{
}

QCoro::Task<DownloadHistoryPage> DownloadHistoryRepository::loadPage(DownloadHistoryQuery query, bool includeMatchingCount)
{
    // A cursor from another search, filter or sort is rejected before the database is used. A
    // cursor without a fingerprint passes this test.
    if (query.cursor && query.cursor->queryFingerprint && *query.cursor->queryFingerprint != query.fingerprint())
        throw StaleDownloadHistoryCursorException();
    // Keeps the repository alive across the await, since its count members are written afterwards.
    const auto self = shared_from_this();
    // Taken now because the query is moved into the job on the next statement.
    const QString fingerprint = query.fingerprint();
    auto job = pageJob(std::move(query), includeMatchingCount,
                       CachedCount{m_countCache.fingerprint, m_countCache.value, m_countCache.revision});
    auto call = m_database->transaction(std::move(job));
    PageOutcome outcome = co_await std::move(call);
    if (outcome.countStatementRan)
        ++m_countRuns;
    // Also runs when the count came from the cache, which moves the cached value on to the page's
    // newer revision. Loads that asked for no count leave the cache alone.
    if (includeMatchingCount)
        m_countCache = {fingerprint, outcome.page.matchingCount, outcome.page.revision};
    co_return std::move(outcome.page);
}

QCoro::Task<DownloadHistoryMemberPage> DownloadHistoryRepository::loadMemberPage(DownloadHistoryEntry entry,
                                                                                 std::optional<DownloadHistoryMemberCursor> cursor)
{
    const auto self = shared_from_this();
    auto job = memberJob(std::move(entry), cursor);
    auto call = m_database->transaction(std::move(job));
    co_return co_await std::move(call);
}

QCoro::Task<DownloadHistoryLifecyclePatch> DownloadHistoryRepository::refreshVisibleEntries(QList<DownloadHistoryEntry> entries)
{
    // Nothing to reload, but the caller still gets the current revision, so it can treat the patch
    // like any other.
    if (entries.isEmpty()) {
        DownloadHistoryLifecyclePatch patch;
        patch.revision = co_await readRevision();
        co_return patch;
    }
    // Larger batches are refused rather than cut, so no entry is silently left out of the patch.
    if (entries.size() > kMaxRefreshEntries)
        throw std::invalid_argument("entries: must be <= 200");
    const auto self = shared_from_this();
    auto job = refreshJob(std::move(entries));
    auto call = m_database->transaction(std::move(job));
    co_return co_await std::move(call);
}

QCoro::Task<DownloadHistoryRevision> DownloadHistoryRepository::readRevision()
{
    const auto self = shared_from_this();
    // A single select needs no surrounding transaction, unlike the page jobs, whose several
    // statements must agree with each other.
    auto call = m_database->run(&readRevisionIn);
    co_return co_await std::move(call);
}

DownloadHistoryRevisionWatch::DownloadHistoryRevisionWatch(std::shared_ptr<DownloadHistoryRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
{
    const auto onChange = [this](const int&) { scheduleProbe(); };
    const auto onError = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Q_EMIT failed(QString::fromUtf8(e.what()));
        }
    };
    // The watched query returns a constant that onChange ignores: being called is the signal. The
    // real revision is read later by the probe.
    m_watch = m_repository->database()->watch<int>(kHistoryTables, [](DatabaseSession&) { return 1; }, onChange, onError);
}

DownloadHistoryRevisionWatch::~DownloadHistoryRevisionWatch()
{
    // The timer callback captures this, so a pending one must not fire after destruction.
    if (m_pending)
        m_pending->cancel();
}

// Gathers bursts of changes into one read. The first change starts the timer and later ones
// neither restart nor extend it, so five writes within kProbeDelay cause one probe and steady
// writing can't postpone it forever.
void DownloadHistoryRevisionWatch::scheduleProbe()
{
    if (m_pending)
        return;
    m_pending = m_repository->timers()->singleShot(kProbeDelay, [this] {
        // Cleared before the probe starts, so a change that arrives while it is reading schedules
        // another one instead of being lost.
        m_pending.reset();
        detach(probe(), this);
    });
}

QCoro::Task<> DownloadHistoryRevisionWatch::probe()
{
    // The watch can be destroyed while the read is suspended. The result is kept in locals until
    // this has been tested, and no member is touched or signal emitted before then.
    const Lifetime life(this);
    std::optional<DownloadHistoryRevision> next;
    QString failure;
    try {
        auto task = m_repository->readRevision();
        next = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!life)
        co_return;
    // A failed read leaves m_last as it was, so the next successful probe still compares against
    // the last revision that was emitted.
    if (!next) {
        Q_EMIT failed(failure);
        co_return;
    }
    // Table changes that didn't move the revision end here. On the first successful probe m_last
    // is empty, so that revision is always emitted.
    if (m_last == next)
        co_return;
    m_last = next;
    Q_EMIT revision(*next);
}

} // namespace korvel
