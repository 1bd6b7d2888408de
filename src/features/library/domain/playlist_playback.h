#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

namespace korvel {

// Where the playlist workspace sends what it plays: the queue replaced by
// `queue`, playing from `startIndex`.
class PlaylistPlayback {
public:
    virtual ~PlaylistPlayback() = default;
    virtual void play(QPointer<QObject> view, QList<DownloadEntity> queue, int startIndex) = 0;
};

// Picking downloads to add to a playlist: how many were added, none when
// the person cancelled.
class PlaylistMediaPicker {
public:
    virtual ~PlaylistMediaPicker() = default;
    virtual QCoro::Task<std::optional<qint64>> addMedia(QPointer<QObject> view, QString playlistId,
                                                        QString playlistTitle) = 0;
};

} // namespace korvel
