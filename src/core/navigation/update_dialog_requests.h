#pragma once

#include "core/providers/provider.h"

#include <QObject>

namespace korvel {

// Asks for the update dialog from places that cannot reach the screen that
// shows it (the update-ready notification's click); the update banner listens.
class UpdateDialogRequests final : public QObject {
    Q_OBJECT
public:
    void request() { Q_EMIT requested(); }

Q_SIGNALS:
    void requested();
};

extern const Provider<UpdateDialogRequests> updateDialogRequestsProvider;

} // namespace korvel
