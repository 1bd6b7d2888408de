#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <exception>
#include <optional>

namespace korvel {

// The three counters of the history's revision row.
struct DownloadHistoryRevision {
    qint64 membership = 0;
    qint64 lifecycle = 0;
    qint64 metadata = 0;

    bool operator==(const DownloadHistoryRevision&) const = default;
};
size_t qHash(const DownloadHistoryRevision& revision, size_t seed = 0);

enum class DownloadHistoryRevisionImpact { none, patchLifecycle, invalidate };

// Where the next page starts: the last row's entry key and its sort value.
struct DownloadHistoryCursor {
    QString entryKey;
    std::optional<Instant> dateValue;
    std::optional<QString> textValue;
    std::optional<qint64> numberValue;
    std::optional<QString> queryFingerprint;
    std::optional<DownloadHistoryRevision> revision;

    bool operator==(const DownloadHistoryCursor&) const = default;
};

// One request for a page of the history. Page size is fixed.
struct DownloadHistoryQuery {
    static constexpr int pageSize = 60;

    QString searchQuery;
    QString tab = QStringLiteral("all");
    QSet<QString> statusNames;
    std::optional<QString> platform;
    QSet<QString> tags;
    QString watchFilter = QStringLiteral("all");
    QSet<qint64> watchProgressDownloadIds;
    std::optional<Instant> createdFrom;
    std::optional<Instant> createdBefore;
    QString sortOption = QStringLiteral("dateNewest");
    std::optional<DownloadHistoryCursor> cursor;

    bool operator==(const DownloadHistoryQuery&) const = default;

    DownloadHistoryQuery copyWith(std::optional<DownloadHistoryCursor> nextCursor, bool clearCursor = false) const;
    DownloadHistoryQuery withoutCursor() const { return copyWith(std::nullopt, true); }
    // Identifies the filters and sort, not the cursor.
    QString fingerprint() const;
    // Equal filters and sort; the cursor does not count.
    bool sameFilters(const DownloadHistoryQuery& other) const;

    bool hasPlatform() const { return platform && !platform->trimmed().isEmpty(); }
    // Any filter that narrows which downloads are shown.
    bool hasDownloadFilters() const;
    // The plain home view: every unfinished entry and at most 100 finished ones.
    bool usesBoundedHomeProjection() const;
    bool countDependsOnLifecycle() const;
    bool rootOrderDependsOnLifecycle() const;
    bool countDependsOnMetadata() const;
    DownloadHistoryRevisionImpact revisionImpact(const DownloadHistoryRevision& previous,
                                                 const DownloadHistoryRevision& next) const;
    bool countInvalidatedBy(const DownloadHistoryRevision& previous, const DownloadHistoryRevision& next) const;
};

// The kinds keep this order: views tell them apart by position.
enum class DownloadHistoryEntryKind { download, sourceGroup, tiktokPost, imageGroup, execution };
QString toSqlName(DownloadHistoryEntryKind kind);
// Unknown texts read as `download`.
DownloadHistoryEntryKind downloadHistoryEntryKindFromSql(const QString& name);

struct DownloadHistoryEntrySummary {
    qint64 memberCount = 0;
    qint64 outputCount = 0;
    qint64 pendingCount = 0;
    qint64 activeCount = 0;
    qint64 pausedWaitingCount = 0;
    qint64 completedCount = 0;
    qint64 failedCount = 0;
    qint64 cancelledCount = 0;
    qint64 totalBytes = 0;
    qint64 downloadedBytes = 0;
    QMap<QString, qint64> formatCounts;
    std::optional<qint64> matchedCount;
    std::optional<QString> platform;
    std::optional<QString> sourceUrl;
    bool canPause = false;

    bool operator==(const DownloadHistoryEntrySummary&) const = default;
    std::optional<double> transferProgress() const;
};

struct DownloadHistoryEntry {
    QString entryKey;
    DownloadHistoryEntryKind kind = DownloadHistoryEntryKind::download;
    Instant sortDate{};
    DownloadHistoryEntrySummary summary;
    std::optional<DownloadEntity> representative;
    std::optional<QString> groupId;
    std::optional<QString> title;
    std::optional<PlaylistExecutionSession> executionSession;
    std::optional<PlaylistExecutionHistorySummary> executionSummary;

    bool operator==(const DownloadHistoryEntry&) const = default;
};

struct DownloadHistoryPage {
    QList<DownloadHistoryEntry> entries;
    bool hasMore = false;
    std::optional<qint64> matchingCount;
    std::optional<DownloadHistoryCursor> nextCursor;
    DownloadHistoryRevision revision;
};

struct DownloadHistoryLifecyclePatch {
    QList<DownloadHistoryEntry> entries;
    DownloadHistoryRevision revision;
};

struct DownloadHistoryMemberCursor {
    bool playlistIndexIsNull = true;
    std::optional<qint64> playlistIndex;
    Instant createdAt{};
    qint64 id = 0;

    bool operator==(const DownloadHistoryMemberCursor&) const = default;
};

struct DownloadHistoryMemberPage {
    QList<DownloadEntity> downloads;
    bool hasMore = false;
    std::optional<DownloadHistoryMemberCursor> nextCursor;
};

// The pages already shown no longer fit the data, or the cursor belongs to
// another query: start again from the first page.
class StaleDownloadHistoryCursorException final : public std::exception {
public:
    const char* what() const noexcept override { return "stale_download_history_cursor"; }
};

} // namespace korvel
