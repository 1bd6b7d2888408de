#pragma once

#include "core/network/backend_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AsyncQueue;
class CredentialStore;
class TelemetryConsent;

// Where registration takes the facts it sends; the defaults read this machine.
struct DeviceAuthSources {
    std::function<QCoro::Task<std::optional<QString>>()> strongFingerprint;
    std::function<QString()> legacyFingerprint;
    QString osVersion;
    QString appVersion;
    QString brand;
    std::function<QString()> installId;
    static DeviceAuthSources standard();
};

// Registers the device with the maker's backend once, reports the progress
// as anonymous bootstrap events (with diagnostics consent only) and sends the
// heartbeat. Registrations share the backend client's registration gate.
class DeviceAuthService final : public QObject {
    Q_OBJECT
public:
    DeviceAuthService(std::shared_ptr<BackendClient> client, std::shared_ptr<CredentialStore> credentials,
                      std::shared_ptr<TelemetryConsent> consent, DeviceAuthSources sources = DeviceAuthSources::standard(),
                      QObject* parent = nullptr);

    QCoro::Task<bool> isRegistered();
    // True when the device is registered afterwards: the key and the device
    // id were both stored. Never throws.
    QCoro::Task<bool> registerDevice();
    // Never throws; sends nothing before registration.
    QCoro::Task<> heartbeat();

private:
    QCoro::Task<bool> registrationTask();
    // Logs and reports a failed registration; whether the device is registered.
    QCoro::Task<bool> performRegistration();
    // Registers under the strongest fingerprint and stores the answer; throws what stops it.
    QCoro::Task<bool> sendRegistration();
    void sendBootstrapEvent(const QString& status, std::optional<QString> errorCode = {},
                            std::optional<QString> errorMessage = {}, Json metadata = Json::object());
    QCoro::Task<> postBootstrapEvent(Json body);

    std::shared_ptr<BackendClient> m_client;
    std::shared_ptr<CredentialStore> m_credentials;
    std::shared_ptr<TelemetryConsent> m_consent;
    DeviceAuthSources m_sources;
    // Concurrent bootstrap events agree on one install id.
    std::shared_ptr<AsyncQueue> m_installIdTurn;
};

} // namespace korvel
