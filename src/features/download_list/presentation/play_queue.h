#pragma once

#include "features/downloads/domain/entities/download_entity.h"

#include <QList>
#include <QObject>

namespace korvel {

// The play queue, kept in memory until the player keeps its own: only
// playable downloads (finished audio or video inside their save folder).
class PlayQueue final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    using QObject::QObject;

    static bool isPlayable(const DownloadEntity& download);
    void setQueue(const QList<DownloadEntity>& downloads, int startIndex = 0);
    void playNext(const DownloadEntity& download);
    void addToQueue(const DownloadEntity& download);

    const QList<DownloadEntity>& items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    int currentIndex() const { return m_current; }

Q_SIGNALS:
    void changed();

private:
    int indexOf(qint64 id) const;

    QList<DownloadEntity> m_items;
    int m_current = -1;
};

} // namespace korvel
