/*
 * Presents a held list of subtitle lines to a view, working out each role's value from the line
 * when it is asked for. The time lookups read the same list, and a change reaches the view either
 * as a full reset or as a signal for one row.
 */
#include "features/studio/presentation/studio_subtitle_lines_model.h"

#include "features/studio/domain/studio_subtitles.h"

namespace korvel {

QVariant StudioSubtitleLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const SubtitleLine& line = m_lines[index.row()];
    switch (role) {
    case numberRole: return index.row() + 1;
    case timingRole:
        return StudioSubtitles::clock(line.startMs) + QStringLiteral(" > ") + StudioSubtitles::clock(line.endMs);
    // Lines from 1000 to 3500 ms read "2.5s"; an end before the start gives a negative length,
    // which badRole flags as well.
    case durationRole: return QString::number(double(line.endMs - line.startMs) / 1000.0, 'f', 1) + u's';
    // replace() edits in place, so it works on a copy and the stored line keeps its breaks.
    case textRole: return QString(line.text).replace(u'\n', u' ');
    case badRole: return line.endMs <= line.startMs;
    case emptyRole: return line.text.trimmed().isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> StudioSubtitleLinesModel::roleNames() const {
    return {{numberRole, "number"}, {timingRole, "timing"}, {durationRole, "duration"},
            {textRole, "text"},     {badRole, "bad"},       {emptyRole, "empty"}};
}

int StudioSubtitleLinesModel::activeAt(double ms) const { return StudioSubtitles::activeAt(m_lines, qint64(ms)); }

QString StudioSubtitleLinesModel::shownAt(double ms) const {
    return StudioSubtitles::shownAt(m_lines, qint64(ms)).value_or(QString());
}

void StudioSubtitleLinesModel::reset(QList<SubtitleLine> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void StudioSubtitleLinesModel::changeRow(int row, const SubtitleLine& line) {
    // A row outside the list is ignored and sends no signal.
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row] = line;
    Q_EMIT dataChanged(index(row), index(row));
}

} // namespace korvel
