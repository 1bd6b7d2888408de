/*
 * Lists the offered files as rows, narrowed by a search and with a selection that outlasts it.
 * offer replaces the whole state; after that the files stay put and refilter only rebuilds
 * m_shown, the indexes through which rows reach m_files. The selection is held by path rather than
 * by row, so filtering a file out does not unselect it.
 */
#include "features/studio/presentation/studio_home_picker_model.h"

#include "features/studio/domain/studio_text.h"

#include <QFileInfo>

namespace korvel {

void StudioHomePickerModel::offer(QList<StudioHomeFile> files, bool multi) {
    beginResetModel();
    m_files = std::move(files);
    m_titles.clear();
    m_names.clear();
    m_titles.reserve(m_files.size());
    m_names.reserve(m_files.size());
    // Both lists run parallel to m_files, so refilter can use one index for the title and the
    // name.
    for (const StudioHomeFile& file : m_files) {
        m_titles.append(file.title.toLower());
        m_names.append(QFileInfo(file.path).fileName().toLower());
    }
    m_multi = multi;
    m_query.clear();
    m_selected.clear();
    m_shown.clear();
    for (int i = 0; i < m_files.size(); ++i)
        m_shown.append(i);
    endResetModel();
    // Sent after the reset, so that a handler reading the properties finds the new state complete.
    Q_EMIT offered();
    Q_EMIT queryChanged();
    Q_EMIT selectionChanged();
}

void StudioHomePickerModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    refilter();
    Q_EMIT queryChanged();
}

void StudioHomePickerModel::refilter() {
    // Only the needle is trimmed; m_query keeps the text as typed, or the bound field would lose a
    // space while typing.
    const QString needle = m_query.trimmed().toLower();
    QList<int> shown;
    for (int i = 0; i < m_files.size(); ++i)
        if (needle.isEmpty() || m_titles[i].contains(needle) || m_names[i].contains(needle))
            shown.append(i);
    // A keystroke that leaves the same rows resets nothing, which spares the view from rebuilding
    // them.
    if (shown == m_shown)
        return;
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

int StudioHomePickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant StudioHomePickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const StudioHomeFile& file = m_files[m_shown[index.row()]];
    switch (role) {
    case PathRole:
        return file.path;
    case NameRole:
        return QFileInfo(file.path).fileName();
    case DetailRole: {
        const QString ext = QFileInfo(file.path).suffix().toUpper();
        // Without a known size the extension stands alone, with no separator.
        return file.bytes >= 1 ? ext + QStringLiteral(" · ") + StudioText::fmtBytes(file.bytes) : ext;
    }
    case IconRole:
        return file.icon;
    case SelectedRole:
        return m_selected.contains(file.path);
    default:
        return {};
    }
}

QHash<int, QByteArray> StudioHomePickerModel::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {DetailRole, "detail"}, {IconRole, "kindIcon"},
            {SelectedRole, "selected"}};
}

void StudioHomePickerModel::toggle(int row) {
    // The row counts among the shown rows, not the offered files, and is mapped through m_shown
    // below. In single choice this does nothing.
    if (!m_multi || row < 0 || row >= m_shown.size())
        return;
    const QString& path = m_files[m_shown[row]].path;
    // Removing and appending keeps the order of choice: a file unselected and chosen again moves
    // to the end.
    if (!m_selected.removeOne(path))
        m_selected.append(path);
    // The same file may be offered twice: every row naming it changes.
    Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

void StudioHomePickerModel::clearSelection() {
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    Q_EMIT dataChanged(index(0), index(int(m_shown.size()) - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

} // namespace korvel
