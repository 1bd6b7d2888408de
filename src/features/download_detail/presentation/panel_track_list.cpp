/*
 * Holds the tracks tab's lines as a flat list model. setLines compares the new lines with the held
 * ones and either resets the model or touches only the changed marks, so moving the selection
 * doesn't rebuild the view's rows.
 */
#include "features/download_detail/presentation/panel_track_list.h"

namespace korvel {

namespace {

// Compares all fields but `selected`. Equal sizes are part of the answer, and setLines relies on
// that to index both lists with one counter.
bool sameShape(const QList<PanelTrackList::Line>& a, const QList<PanelTrackList::Line>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].label != b[i].label || a[i].trackId != b[i].trackId)
            return false;
    }
    return true;
}

} // namespace

PanelTrackList::PanelTrackList(QObject* parent)
    : QAbstractListModel(parent) {}

void PanelTrackList::setLines(QList<Line> lines) {
    if (!sameShape(m_lines, lines)) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        // Moving the mark from row 1 to row 2 sends two changes, one for each row, and only for
        // SelectedRole.
        if (m_lines[i].selected != lines[i].selected) {
            m_lines[i].selected = lines[i].selected;
            Q_EMIT dataChanged(index(i), index(i), {SelectedRole});
        }
    }
}

int PanelTrackList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant PanelTrackList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line& line = m_lines[index.row()];
    switch (role) {
    case KindRole: return int(line.kind);
    case LabelRole: return line.label;
    case SelectedRole: return line.selected;
    case TrackIdRole: return line.trackId;
    default: return {};
    }
}

QHash<int, QByteArray> PanelTrackList::roleNames() const {
    return {{KindRole, "kind"}, {LabelRole, "label"}, {SelectedRole, "selected"}, {TrackIdRole, "trackId"}};
}

} // namespace korvel
