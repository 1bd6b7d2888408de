#include "features/download_list/presentation/playlist_library_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/download_list/domain/playlist_library_cards.h"

namespace korvel {

namespace {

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
    : QAbstractListModel(parent)
    , m_deps(std::move(deps)) {}

void PlaylistLibraryModel::setItems(QList<PlaylistLibraryItem> items) {
    if (items == m_items)
        return;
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
    if (row >= 0 && row < m_items.size() && m_deps.open)
        m_deps.open(m_items[row].key());
}

void PlaylistLibraryModel::play(int row, QObject* view) {
    if (row >= 0 && row < m_items.size() && m_deps.opener)
        detach(m_deps.opener->playAll(view, m_items[row].downloads), this);
}

int PlaylistLibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlaylistLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const PlaylistLibraryItem& item = m_items[index.row()];
    const auto stats = [&] { return PlaylistStats::from(item, m_deps.formatDate); };
    const auto cover = [&](int at, bool remote) {
        const QList<const DownloadEntity*> covers = coverDownloads(item);
        if (at >= covers.size())
            return QString();
        return remote ? covers[at]->thumbnail.value_or(QString()) : covers[at]->preferredThumbnail().value_or(QString());
    };
    const QString count = QString::number(item.downloads.size());
    switch (role) {
    case KeyRole: return item.key();
    case TitleRole: return item.title;
    case KindRole: return toString(item.kind);
    case MetaLineRole: {
        const QString updated = stats().updatedLabel;
        const QString kind = AppLocalizations::tr(QLatin1String(kindLabelKey(item.kind)));
        return updated.isEmpty() ? kind : kind + QStringLiteral("  ·  ") + updated;
    }
    case StatusLabelRole: return stats().statusLabel(item);
    case StatusIsErrorRole: return stats().statusIsError();
    case CountRole: return int(item.downloads.size());
    case PlayableRole: return stats().playable;
    case CoverIconRole:
        return item.kind == PlaylistLibraryKind::user ? QStringLiteral("bookmark") : QStringLiteral("playlist_play");
    case FrontThumbnailRole: return cover(0, false);
    case FrontFallbackRole: return cover(0, true);
    case BackThumbnailRole: return cover(1, false);
    case BackFallbackRole: return cover(1, true);
    case AccessibilityLabelRole:
        return item.title + QStringLiteral(", ") +
               AppLocalizations::trPlural(QStringLiteral("rightPanel.playlistTab.itemCount"), item.downloads.size(),
                                          {{QStringLiteral("count"), count}});
    default: return {};
    }
}

QHash<int, QByteArray> PlaylistLibraryModel::roleNames() const {
    return {{KeyRole, "key"},
            {TitleRole, "title"},
            {KindRole, "kind"},
            {MetaLineRole, "metaLine"},
            {StatusLabelRole, "statusLabel"},
            {StatusIsErrorRole, "statusIsError"},
            {CountRole, "itemCount"},
            {PlayableRole, "playable"},
            {CoverIconRole, "coverIcon"},
            {FrontThumbnailRole, "frontThumbnail"},
            {FrontFallbackRole, "frontFallback"},
            {BackThumbnailRole, "backThumbnail"},
            {BackFallbackRole, "backFallback"},
            {AccessibilityLabelRole, "accessibilityLabel"}};
}

} // namespace korvel
