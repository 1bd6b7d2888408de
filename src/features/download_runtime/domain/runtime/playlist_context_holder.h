#pragma once

#include "core/providers/provider.h"
#include "features/download_model/domain/entities/download_source_identity_scope.h"
#include "features/download_model/domain/entities/playlist_placement.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

struct DownloadEntity;

// Per-URL notes that the home batch leaves for the insertion of its rows.
// A note serves one row, the first the URL makes (an item's failure row or
// its first output), so the batch can tell an item that never became a row
// from one whose start failed after its row was made. Every other start
// carries its placement on its request. The notes are bounded: the oldest
// note goes first when a new one would exceed the bound, so URLs whose rows
// are never created cannot pile up.
class PlaylistContextHolder final {
public:
    static constexpr int capacity = 10'000;

    void stampBatch(const QStringList& urls, const QString& groupId,
                    const QHash<QString, qint64>& positionByUrl, const QString& title);
    void clearForUrls(const QStringList& urls, const QString& groupId);
    std::optional<PlaylistPlacement> peek(const QString& url) const;
    std::optional<PlaylistPlacement> consume(const QString& url);
    bool hasPendingUrl(const QString& url) const;
    int size() const { return int(m_order.size()); }

private:
    QHash<QString, PlaylistPlacement> m_byUrl;
    // Insertion order, the order of eviction.
    QStringList m_order;
};

// The one holder of the process: the home batch stamps it, the creation of
// rows reads it.
extern const Provider<PlaylistContextHolder> playlistContextHolderProvider;

// Writes the group fields of a new row from its playlist entry and source scope.
void stampDownloadGroup(DownloadEntity& row, const std::optional<PlaylistPlacement>& entry,
                        const std::optional<DownloadSourceIdentityScope>& scope);

} // namespace korvel
