#include "features/option_sheets/presentation/extraction_history_drawer_model.h"

namespace korvel {

ExtractionHistoryDrawerModel::ExtractionHistoryDrawerModel(Callbacks callbacks, QObject* parent)
    : QAbstractListModel(parent)
    , m_callbacks(std::move(callbacks))
{
}

void ExtractionHistoryDrawerModel::setEntries(QList<VideoInfo> entries)
{
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    QSet<QString> listed;
    for (const VideoInfo& entry : m_entries)
        listed.insert(entry.url);
    const qsizetype picked = m_selected.size();
    m_selected.intersect(listed);
    endResetModel();
    if (before != count())
        Q_EMIT countChanged();
    if (picked != m_selected.size())
        Q_EMIT selectionChanged();
}

int ExtractionHistoryDrawerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ExtractionHistoryDrawerModel::data(const QModelIndex& index, int role) const
{
    const VideoInfo* entry = entryAt(index.row());
    if (!entry)
        return {};
    switch (role) {
    case UrlRole: return entry->url;
    case TitleRole: return entry->title.trimmed().isEmpty() ? entry->url : entry->title;
    case SubtitleRole: return entry->uploader.value_or(QString()).trimmed().isEmpty() ? entry->url : *entry->uploader;
    case ThumbnailRole: return entry->thumbnail.value_or(QString());
    case SelectedRole: return m_selected.contains(entry->url);
    default: return {};
    }
}

QHash<int, QByteArray> ExtractionHistoryDrawerModel::roleNames() const
{
    return {{UrlRole, "url"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ThumbnailRole, "thumbnail"},
            {SelectedRole, "selected"}};
}

const VideoInfo* ExtractionHistoryDrawerModel::entryAt(int row) const
{
    return row >= 0 && row < count() ? &m_entries[row] : nullptr;
}

void ExtractionHistoryDrawerModel::activate(int row)
{
    if (const VideoInfo* entry = entryAt(row); entry && m_callbacks.activated)
        m_callbacks.activated(*entry);
}

void ExtractionHistoryDrawerModel::download(int row)
{
    if (const VideoInfo* entry = entryAt(row); entry && m_callbacks.downloadSeveral)
        m_callbacks.downloadSeveral({*entry});
}

void ExtractionHistoryDrawerModel::showOptions(int row)
{
    if (const VideoInfo* entry = entryAt(row); entry && m_callbacks.options)
        m_callbacks.options(*entry);
}

void ExtractionHistoryDrawerModel::toggleSelected(int row)
{
    const VideoInfo* entry = entryAt(row);
    if (!entry)
        return;
    if (!m_selected.remove(entry->url))
        m_selected.insert(entry->url);
    Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    Q_EMIT selectionChanged();
}

void ExtractionHistoryDrawerModel::downloadSelected()
{
    QList<VideoInfo> picked;
    for (const VideoInfo& entry : std::as_const(m_entries))
        if (m_selected.contains(entry.url))
            picked << entry;
    if (picked.isEmpty())
        return;
    m_selected.clear();
    Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
    if (m_callbacks.downloadSeveral)
        m_callbacks.downloadSeveral(picked);
}

void ExtractionHistoryDrawerModel::close()
{
    if (m_callbacks.close)
        m_callbacks.close();
}

} // namespace korvel
