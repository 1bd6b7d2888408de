/*
 * Serves the playlist groups as a flat list with one role, whose value is a complete card.
 * `setItems` replaces the groups as a whole, and `data` builds a card from its group on each read,
 * so no derived text is stored. Opening and playing go by row to the callbacks and helpers given
 * in `Deps`, and do nothing when those are absent.
 */
#include "features/download_list/presentation/playlist_library_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/download_list/domain/playlist_library_cards.h"

namespace korvel {

namespace {

// Gives a translation key, not text; `cardAt` translates it. The return after the switch answers
// for a value outside the enumerators.
const char* kindLabelKey(PlaylistLibraryKind kind) {
    switch (kind) {
    case PlaylistLibraryKind::source: return "youtubePlaylist.title";
    case PlaylistLibraryKind::user: return "rightPanel.tabs.playlist";
    case PlaylistLibraryKind::batch: return "homeBatchDownload.title";
    }
    return "youtubePlaylist.title";
}

// The first two downloads with a thumbnail, in group order.
QList<const DownloadEntity*> coverDownloads(const PlaylistLibraryItem& item) {
    // The pointers lead into the item's own list, so they hold only while that item lives
    // unchanged.
    QList<const DownloadEntity*> covers;
    for (const DownloadEntity& d : item.downloads) {
        if (!d.preferredThumbnail().value_or(QString()).isEmpty())
            covers << &d;
        if (covers.size() == 2)
            break;
    }
    return covers;
}

} // namespace

PlaylistLibraryModel::PlaylistLibraryModel(Deps deps, QObject* parent)
    : CountedListModel(parent)
    , m_deps(std::move(deps)) {}

void PlaylistLibraryModel::setItems(QList<PlaylistLibraryItem> items) {
    // An equal list causes no reset, which would make views drop and rebuild their delegates.
    if (items == m_items)
        return;
    // Compared before the move, which leaves `items` without a dependable size. The signal waits
    // until the reset has ended, so its listeners read the new count.
    const bool counted = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

int PlaylistLibraryModel::columns(double width) const { return PlaylistLibraryLayout::columns(width); }

double PlaylistLibraryModel::cellHeight(double textScale) const { return PlaylistLibraryLayout::cellHeight(textScale); }

void PlaylistLibraryModel::open(int row) {
    // A row can come from QML after the list has shrunk, so one out of range is ignored rather
    // than indexed.
    if (row >= 0 && row < m_items.size() && m_deps.open)
        m_deps.open(m_items[row].key());
}

void PlaylistLibraryModel::play(int row, QObject* view) {
    // The whole group is handed over, unfinished downloads included.
    if (row >= 0 && row < m_items.size() && m_deps.opener)
        detach(m_deps.opener->playAll(view, m_items[row].downloads), this);
}

int PlaylistLibraryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlaylistLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size() || role != CardRole)
        return {};
    // Built anew for each read, so the texts follow the translation and date format in force at
    // that moment.
    return QVariant::fromValue(cardAt(m_items[index.row()]));
}

PlaylistLibraryCardValues PlaylistLibraryModel::cardAt(const PlaylistLibraryItem& item) const {
    const PlaylistStats stats = PlaylistStats::from(item, m_deps.formatDate);
    const QList<const DownloadEntity*> covers = coverDownloads(item);
    // With `remote` set it answers the `thumbnail` field itself, otherwise the preferred one. A
    // place beyond the covers found gives an empty string, so a group with one cover has an empty
    // back layer.
    const auto cover = [&](int at, bool remote) {
        if (at >= covers.size())
            return QString();
        return remote ? covers[at]->thumbnail.value_or(QString()) : covers[at]->preferredThumbnail().value_or(QString());
    };
    const QString kind = AppLocalizations::tr(QLatin1String(kindLabelKey(item.kind)));
    // `itemCount` covers the whole group, while `playable` needs just one playable entry. An empty
    // updated label leaves the kind alone, without the separator dot.
    return {.key = item.key(),
            .title = item.title,
            .kind = toString(item.kind),
            .metaLine = stats.updatedLabel.isEmpty() ? kind : kind + QStringLiteral("  ·  ") + stats.updatedLabel,
            .statusLabel = stats.statusLabel(item),
            .statusIsError = stats.statusIsError(),
            .itemCount = int(item.downloads.size()),
            .playable = stats.playable > 0,
            .coverIcon = item.kind == PlaylistLibraryKind::user ? QStringLiteral("bookmark")
                                                                : QStringLiteral("playlist_play"),
            .frontThumbnail = cover(0, false),
            .frontFallback = cover(0, true),
            .backThumbnail = cover(1, false),
            .backFallback = cover(1, true),
            .accessibilityLabel = item.title + QStringLiteral(", ") +
                                  AppLocalizations::trPlural(QStringLiteral("rightPanel.playlistTab.itemCount"),
                                                             item.downloads.size(),
                                                             {{QStringLiteral("count"),
                                                               QString::number(item.downloads.size())}})};
}

QHash<int, QByteArray> PlaylistLibraryModel::roleNames() const { return {{CardRole, "card"}}; }

} // namespace korvel
