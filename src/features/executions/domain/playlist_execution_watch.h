#pragma once

#include "features/download_model/domain/entities/playlist_execution_session.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

namespace korvel {

class PlaylistExecutionStreamSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // After each answer that differs from the one before.
    void changed();
};

// The latest answer of one watched question about the stored executions,
// asked again after every change of them; none until the first answer.
template <class T> class PlaylistExecutionWatch : public PlaylistExecutionStreamSignal {
public:
    virtual const std::optional<T>& value() const = 0;
};

// Item counters of every execution made by the source execution service.
using PlaylistExecutionHistorySummaryWatch =
    PlaylistExecutionWatch<QMap<QString, PlaylistExecutionHistorySummary>>;

} // namespace korvel
