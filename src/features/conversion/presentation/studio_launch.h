#pragma once

#include "core/providers/mailbox.h"
#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "features/conversion/domain/studio_tools.h"

#include <QString>

namespace korvel {

// The one request waiting for the studio to take it; a second one put in
// before the first is taken replaces it.
using StudioLaunchMailbox = Mailbox<StudioLaunchRequest>;
extern const Provider<StudioLaunchMailbox> studioLaunchRequestProvider;

// The output name typed for the next job, as typed; empty means the queue
// names the output itself.
class StudioOutputNameNotifier final : public StateNotifier<QString> {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY stateChanged)
public:
    explicit StudioOutputNameNotifier(QObject* parent = nullptr)
        : StateNotifier<QString>(QString(), parent) {}
    QString name() const { return state(); }
    void setName(const QString& name) { setState(name); }
};
extern const Provider<StudioOutputNameNotifier> studioOutputNameProvider;

// Opens the studio on a file: other screens hand it the request and the
// studio destination comes up with it.
class StudioLauncher {
public:
    virtual ~StudioLauncher() = default;
    virtual void launch(const StudioLaunchRequest& request) = 0;
};
// Puts the request in the studio's mailbox and turns the main window to the studio.
extern const Provider<StudioLauncher> studioLauncherProvider;

} // namespace korvel
