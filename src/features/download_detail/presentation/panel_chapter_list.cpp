/*
 * Serves the chapters to a view as a flat list and keeps a copy of the chapter the playback
 * position lies in. A moved position signals the views only when that chapter differs from the
 * kept one, and a new list drops the mark.
 */
#include "features/download_detail/presentation/panel_chapter_list.h"

#include "features/download_detail/domain/panel_tabs.h"
#include "features/playback_state/domain/player_speed_and_chapters.h"

namespace korvel {

PanelChapterList::PanelChapterList(QList<ChapterInfo> chapters, QObject* parent)
    : QAbstractListModel(parent)
    , m_chapters(std::move(chapters)) {}

void PanelChapterList::setChapters(QList<ChapterInfo> chapters) {
    beginResetModel();
    m_chapters = std::move(chapters);
    m_current.reset();
    endResetModel();
}

void PanelChapterList::markPosition(double seconds) {
    std::optional<ChapterInfo> current = PlayerChapterService::getCurrentChapter(m_chapters, seconds);
    if (current == m_current)
        return;
    m_current = std::move(current);
    // The whole range is announced, since the old mark, the new one and equal chapters may lie
    // anywhere; an empty list has no row 0 to name.
    if (!m_chapters.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_chapters.size()) - 1), {CurrentRole});
}

int PanelChapterList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_chapters.size()); }

QVariant PanelChapterList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_chapters.size())
        return {};
    const ChapterInfo& chapter = m_chapters[index.row()];
    switch (role) {
    case TitleRole: return chapter.title;
    case TimestampRole: return formatChapterTimestamp(chapter.startTime);
    // An empty m_current equals no chapter, so no line is marked.
    case CurrentRole: return m_current == chapter;
    default: return {};
    }
}

QHash<int, QByteArray> PanelChapterList::roleNames() const {
    return {{TitleRole, "title"}, {TimestampRole, "timestamp"}, {CurrentRole, "current"}};
}

} // namespace korvel
