#pragma once

#include "core/providers/provider.h"
#include "features/download_model/domain/entities/download_source_identity_scope.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

struct DownloadEntity;

// The group a URL is being downloaded for.
struct PlaylistContextEntry {
    QString playlistId;
    QString title;
    qint64 index = 0;
    bool operator==(const PlaylistContextEntry&) const = default;
};

// An entry that travels with one chain of calls: callers pass it down to
// the row insertion, which consults it before the holder's own notes, so two
// concurrent chains for one URL each see their own entry.
struct ScopedPlaylistEntry {
    QString url;
    PlaylistContextEntry entry;
};
using PlaylistScope = std::optional<ScopedPlaylistEntry>;

// Per-URL notes that the batch starters leave for the insertion of the row.
// The notes are bounded: the oldest note goes first when a new one would
// exceed the bound, so URLs whose rows are never created cannot pile up.
class PlaylistContextHolder final {
public:
    static constexpr int capacity = 10'000;

    void stampBatch(const QStringList& urls, const QString& playlistId,
                    const QHash<QString, qint64>& indexByUrl, const QString& title);
    void clearForUrls(const QStringList& urls, const QString& playlistId);
    std::optional<PlaylistContextEntry> peek(const QString& url, const PlaylistScope& scope = {}) const;
    // A scoped entry stays for the rest of its chain; a held note serves one row.
    std::optional<PlaylistContextEntry> consume(const QString& url, const PlaylistScope& scope = {});
    bool hasPendingUrl(const QString& url) const;
    int size() const { return int(m_order.size()); }

    static PlaylistScope scopeFor(const QString& url, const PlaylistContextEntry& entry);

private:
    QHash<QString, PlaylistContextEntry> m_byUrl;
    // Insertion order, the order of eviction.
    QStringList m_order;
};

// The one holder of the process: the batch and execution starters stamp it,
// the creation of rows reads it.
extern const Provider<PlaylistContextHolder> playlistContextHolderProvider;

// Writes the group fields of a new row from its playlist entry and source scope.
void stampDownloadGroup(DownloadEntity& row, const std::optional<PlaylistContextEntry>& entry,
                        const std::optional<DownloadSourceIdentityScope>& scope);

} // namespace korvel
