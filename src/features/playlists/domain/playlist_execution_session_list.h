#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QList>
#include <QObject>

namespace korvel {

// Every durable execution, newest first, as last read.
class PlaylistExecutionSessionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QList<PlaylistExecutionSession>& sessions() const = 0;
    // Whether the first answer has come: before it the empty list says nothing.
    virtual bool loaded() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvel
