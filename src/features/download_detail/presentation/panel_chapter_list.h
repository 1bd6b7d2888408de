#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace korvel {

// The download's chapters with the one the position lies in marked; lines
// equal to it in every field are marked with it.
class PanelChapterList final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kept by the panel's tabs")
public:
    enum Role { TitleRole = Qt::UserRole + 1, TimestampRole, CurrentRole };

    PanelChapterList(QList<ChapterInfo> chapters, QObject* parent = nullptr);

    const QList<ChapterInfo>& chapters() const { return m_chapters; }
    // Another list in place of this one, none of it marked.
    void setChapters(QList<ChapterInfo> chapters);
    // Marks the chapter the position (in seconds) lies in; none before the first.
    void markPosition(double seconds);
    const std::optional<ChapterInfo>& current() const { return m_current; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ChapterInfo> m_chapters;
    std::optional<ChapterInfo> m_current;
};

} // namespace korvel
