#pragma once

#include "core/providers/provider.h"

#include <QObject>

namespace korvel {

// Asks the shell to show one download's detail panel, from places that
// cannot reach the shell (a desktop notification's click); the shell listens.
class DownloadDetailRequests final : public QObject {
    Q_OBJECT
public:
    void request(qint64 downloadId) { Q_EMIT requested(downloadId); }

Q_SIGNALS:
    void requested(qint64 downloadId);
};

extern const Provider<DownloadDetailRequests> downloadDetailRequestsProvider;

} // namespace korvel
