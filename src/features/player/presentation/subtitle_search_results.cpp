/*
 * Serves the stored hits to a view as a flat list, one row per hit and one role per field, and
 * swaps the whole list at once in reset().
 */
#include "features/player/presentation/subtitle_search_results.h"

namespace korvel {

int SubtitleSearchResults::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent gets none.
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant SubtitleSearchResults::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const SubtitleResult& hit = m_results.at(index.row());
    switch (role) {
    case FileIdRole: return hit.fileId;
    case FileNameRole: return hit.fileName;
    case LanguageRole: return hit.language;
    // -1 when the answer gave no count.
    case DownloadCountRole: return hit.downloadCount.value_or(-1);
    default: return {};
    }
}

QHash<int, QByteArray> SubtitleSearchResults::roleNames() const
{
    return {{FileIdRole, "fileId"}, {FileNameRole, "fileName"}, {LanguageRole, "language"},
            {DownloadCountRole, "downloadCount"}};
}

void SubtitleSearchResults::reset(QList<SubtitleResult> results)
{
    // The swap must sit between these two calls, because attached views drop what they know of the
    // old rows and read the new ones.
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

} // namespace korvel
