#include "features/home/presentation/app_update_gate.h"

#include "core/services/analytics/usage_events.h"
#include "core/ui/mandatory_update_gate.h"
#include "core/ui/update_dialog_model.h"
#include "core/utils/required_port.h"

#include <QTimer>

namespace korvel {

AppUpdateGate::AppUpdateGate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_dialog(std::make_unique<UpdateDialogBinding>(m_services.dialog)) {
    requiredPort(m_services.events, "AppUpdateGate", "usage events");
    UpdateDialogModel* dialog = m_dialog->model();
    connect(dialog, &UpdateDialogModel::actionReported, this, [this](const QString& action) {
        if (m_blocking)
            track(QStringLiteral("update_gate_action"), {{QStringLiteral("action"), action}});
    });
    connect(dialog, &UpdateDialogModel::quitRequested, this, [this] {
        if (m_blocking)
            Q_EMIT quitRequested();
    });
    connect(m_services.dialog.offer.get(), &StateNotifierBase::stateChanged, this, &AppUpdateGate::sync);
    sync();
}

AppUpdateGate::~AppUpdateGate() = default;

UpdateDialogModel* AppUpdateGate::model() const {
    return m_dialog->model();
}

QString AppUpdateGate::offeredVersion() const {
    const auto& offer = m_services.dialog.offer->state();
    return offer ? offer->latestVersion.value_or(QString()) : QString();
}

void AppUpdateGate::sync() {
    const bool blocking =
        MandatoryUpdateGate::blocks(m_services.installedVersionKnown, m_services.dialog.offer->state());
    if (!blocking)
        m_reported.reset();
    // Every new offer is a new state of the gate, blocking or not.
    m_blocking = blocking;
    Q_EMIT blockingChanged();
    if (blocking && m_reported != offeredVersion()) {
        m_reported = offeredVersion();
        // Reported once the dialog had its frame.
        QTimer::singleShot(0, this, &AppUpdateGate::reportShown);
    }
}

void AppUpdateGate::reportShown() {
    if (m_blocking && m_reported)
        track(QStringLiteral("update_gate_shown"), {{QStringLiteral("version"), *m_reported}});
}

void AppUpdateGate::track(const QString& name, const QVariantMap& properties) const {
    try {
        m_services.events->track(name, properties);
    } catch (...) {
    }
}

} // namespace korvel
