#pragma once

#include "features/playlists/domain/playlist_execution_item.h"

#include <QList>
#include <QObject>
#include <compare>
#include <optional>

namespace korvel {

// One page of an execution's items, in position order.
struct PlaylistExecutionPageRequest {
    QString executionId;
    qint64 offset = 0;
    qint64 limit = 20;
    bool operator==(const PlaylistExecutionPageRequest&) const = default;
    auto operator<=>(const PlaylistExecutionPageRequest& other) const
    {
        if (const int byId = QString::compare(executionId, other.executionId); byId != 0)
            return byId <=> 0;
        if (offset != other.offset)
            return offset <=> other.offset;
        return limit <=> other.limit;
    }
};
size_t qHash(const PlaylistExecutionPageRequest& request, size_t seed = 0);

// A live page of an execution's items. None until the first answer.
class PlaylistExecutionPageView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const PlaylistExecutionPageRequest& request() const = 0;
    virtual const std::optional<QList<PlaylistExecutionItem>>& items() const = 0;
    // The last read's failure; cleared by the next answer.
    virtual const std::optional<QString>& error() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvel
