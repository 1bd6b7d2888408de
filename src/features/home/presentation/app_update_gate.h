#pragma once

#include "features/home/presentation/update_dialog_binding.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace korvel {

class UpdateDialogModel;
class UsageEvents;

// The mandatory update gate over the live offer and the self-update: it
// blocks the window while the offer is mandatory, drives the required
// dialog, and reports what the user saw and did there.
class AppUpdateGate final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home screen's banners")
    Q_PROPERTY(bool blocking READ blocking NOTIFY blockingChanged)
    Q_PROPERTY(QString offeredVersion READ offeredVersion NOTIFY blockingChanged)
    Q_PROPERTY(korvel::UpdateDialogModel* model READ model CONSTANT)
public:
    struct Services {
        UpdateDialogBinding::Services dialog;
        // The start-up read the installed version; without it nothing blocks.
        bool installedVersionKnown = false;
        // Required; what it throws never reaches the gate.
        std::shared_ptr<UsageEvents> events;
    };

    explicit AppUpdateGate(Services services, QObject* parent = nullptr);
    ~AppUpdateGate() override;

    bool blocking() const { return m_blocking; }
    QString offeredVersion() const;
    UpdateDialogModel* model() const;

Q_SIGNALS:
    void blockingChanged();
    // The required dialog's Quit: the shell ends the application.
    void quitRequested();

private:
    void sync();
    void reportShown();
    void track(const QString& name, const QVariantMap& properties) const;

    Services m_services;
    std::unique_ptr<UpdateDialogBinding> m_dialog;
    bool m_blocking = false;
    // The version last reported as shown while blocking; none once open.
    std::optional<QString> m_reported;
};

} // namespace korvel
