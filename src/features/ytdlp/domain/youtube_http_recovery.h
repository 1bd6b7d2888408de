#pragma once

#include "core/providers/provider.h"

#include <QMap>
#include <QObject>

namespace korvel {

// Which download's HTTP 403 recovery attempt (1 to 3) is running; one per
// process, every change is announced.
class YouTubeHttpRecovery final : public QObject {
    Q_OBJECT
public:
    const QMap<qint64, int>& active() const { return m_active; }
    // Ignores a number outside 1 to 3.
    void set(qint64 downloadId, int attempt);
    void clear(qint64 downloadId);

Q_SIGNALS:
    void changed();

private:
    QMap<qint64, int> m_active;
};

// The process-wide map of the YouTube HTTP 403 recoveries that are running.
extern const Provider<YouTubeHttpRecovery> youtubeHttpRecoveryProvider;

} // namespace korvel
