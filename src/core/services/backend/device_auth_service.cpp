#include "core/services/backend/device_auth_service.h"

#include "core/config/app_constants.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/network/async_queue.h"
#include "core/network/backend_client.h"
#include "core/network/backend_dtos.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/network/device_registration_gate.h"
#include "core/services/backend/diagnostic_scrubber.h"
#include "core/network/standard_device_identity.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QUuid>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kApiKey = u"backend_api_key"_s;
const QString kDeviceId = u"device_id"_s;
const QString kInstallId = u"bootstrap_install_id"_s;

RequestOptions suppressed()
{
    RequestOptions options;
    options.metadata["_suppressBackendErrorReport"] = true;
    return options;
}

bool isNetworkError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.kind() == AppException::Kind::network;
    } catch (...) {
        return false;
    }
}

} // namespace

DeviceAuthSources DeviceAuthSources::standard()
{
    const DeviceIdentity device = standardDeviceIdentity();
    return {device.currentFingerprint,
            device.hashedLegacyFingerprint,
            device.osVersion,
            device.appVersion,
            device.brand,
            [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); }};
}

DeviceAuthService::DeviceAuthService(std::shared_ptr<BackendClient> client, std::shared_ptr<CredentialStore> credentials,
                                     std::shared_ptr<TelemetryConsent> consent, DeviceAuthSources sources,
                                     QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_credentials(std::move(credentials))
    , m_consent(std::move(consent))
    , m_sources(std::move(sources))
    , m_installIdTurn(std::make_shared<AsyncQueue>())
{
}

QCoro::Task<bool> DeviceAuthService::isRegistered()
{
    const std::optional<QString> key = co_await m_credentials->read(kApiKey);
    co_return key && !key->isEmpty();
}

QCoro::Task<bool> DeviceAuthService::registerDevice()
{
    const Lifetime life(this);
    DeviceRegistrationGate& gate = m_client->registrationGate();
    if (!gate.isRunning()) {
        std::function<QCoro::Task<bool>()> task = [this] { return registrationTask(); };
        co_return co_await gate.run(std::move(task));
    }
    // Joins the running registration, whoever started it.
    std::function<QCoro::Task<bool>()> unused = []() -> QCoro::Task<bool> { co_return false; };
    const bool registered = co_await gate.run(std::move(unused));
    if (!life)
        co_return registered;
    Json joined = Json::object();
    joined["joined"] = true;
    sendBootstrapEvent(registered ? u"succeeded"_s : u"failed"_s, {}, {}, joined);
    co_return registered;
}

QCoro::Task<bool> DeviceAuthService::registrationTask()
{
    const Lifetime life(this);
    const bool registered = co_await isRegistered();
    if (!life)
        co_return false;
    if (registered) {
        Json joined = Json::object();
        joined["joined"] = true;
        sendBootstrapEvent(u"succeeded"_s, {}, {}, joined);
        co_return true;
    }
    co_return co_await performRegistration();
}

QCoro::Task<bool> DeviceAuthService::performRegistration()
{
    const Lifetime life(this);
    const Caught<bool> registered = co_await caught(sendRegistration());
    if (registered.isSuccess())
        co_return registered.dataOrThrow();
    const std::exception_ptr failure = registered.exceptionOrNull();
    appLogger().warning(u"Device registration failed (non-critical): "_s + errorText(failure));
    if (life) {
        const QString code = isNetworkError(failure) ? u"network"_s : u"exception"_s;
        sendBootstrapEvent(u"failed"_s, code, AppExceptionX::readableMessage(failure, [](const QString& key) {
                               return key;
                           }));
    }
    co_return false;
}

QCoro::Task<bool> DeviceAuthService::sendRegistration()
{
    const Lifetime life(this);
    const QString legacy = m_sources.legacyFingerprint();
    auto fingerprinting = m_sources.strongFingerprint();
    const std::optional<QString> strong = co_await std::move(fingerprinting);
    if (!life)
        co_return false;
    Json body = Json::object();
    body["hardware_id"] = toStdString(strong.value_or(legacy));
    body["os"] = toStdString(AppConstants::platform());
    body["os_version"] = toStdString(m_sources.osVersion);
    body["app_version"] = toStdString(m_sources.appVersion);
    if (strong)
        body["legacy_hardware_id"] = toStdString(legacy);
    body["brand"] = toStdString(m_sources.brand);
    Json started = Json::object();
    started["has_strong_fingerprint"] = strong.has_value();
    started["has_legacy_fingerprint"] = !legacy.isEmpty();
    sendBootstrapEvent(u"started"_s, {}, {}, started);

    auto client = m_client;
    auto credentials = m_credentials;
    BackendClient::Parse<RegisterResponse> parse = &RegisterResponse::fromJson;
    const QString path = u"/devices/register"_s;
    auto registering = client->postNoAuth<RegisterResponse>(path, body, parse);
    const RegisterResponse answer = co_await std::move(registering);
    // Both entries must be stored before the device counts as registered.
    auto storingKey = credentials->writeVerified(kApiKey, answer.apiKey);
    co_await std::move(storingKey);
    auto storingId = credentials->writeVerified(kDeviceId, answer.deviceId);
    co_await std::move(storingId);
    if (!life)
        co_return true;
    Json succeeded = Json::object();
    succeeded["is_new"] = answer.isNew;
    sendBootstrapEvent(u"succeeded"_s, {}, {}, succeeded);
    co_return true;
}

void DeviceAuthService::sendBootstrapEvent(const QString& status, std::optional<QString> errorCode,
                                           std::optional<QString> errorMessage, Json metadata)
{
    if (!m_consent->crashReportsEnabled())
        return;
    Json body = Json::object();
    body["brand"] = toStdString(m_sources.brand);
    body["os"] = toStdString(AppConstants::platform());
    body["os_version"] = toStdString(m_sources.osVersion);
    body["app_version"] = toStdString(m_sources.appVersion);
    body["stage"] = "register";
    body["status"] = toStdString(status);
    if (errorCode && !errorCode->isEmpty())
        body["error_code"] = toStdString(*errorCode);
    if (errorMessage && !errorMessage->isEmpty())
        body["error_message"] = toStdString(scrubString(*errorMessage));
    if (!metadata.empty())
        body["metadata"] = DiagnosticScrubber::standard().scrubMap(metadata).dump();
    detach(postBootstrapEvent(std::move(body)), this);
}

QCoro::Task<> DeviceAuthService::postBootstrapEvent(Json body)
{
    const Lifetime life(this);
    auto credentials = m_credentials;
    auto turns = m_installIdTurn;
    std::optional<QString> installId;
    {
        const auto turn = co_await turns->enter();
        auto reading = credentials->read(kInstallId);
        installId = co_await std::move(reading);
        if (!life)
            co_return;
        if (!installId || installId->isEmpty()) {
            installId = m_sources.installId();
            auto writing = credentials->write(kInstallId, *installId);
            co_await std::move(writing);
            if (!life)
                co_return;
        }
    }
    // The install id leads the body.
    Json ordered = Json::object();
    ordered["install_id"] = toStdString(*installId);
    ordered.update(body);
    auto client = m_client;
    try {
        BackendClient::Parse<bool> ignore = [](const Json&) { return true; };
        const QString path = u"/bootstrap/events"_s;
        const RequestOptions options = suppressed();
        auto posting = client->postNoAuth<bool>(path, ordered, ignore, options);
        co_await std::move(posting);
    } catch (...) {
        // A lost bootstrap event is dropped.
    }
}

QCoro::Task<> DeviceAuthService::heartbeat()
{
    const Lifetime life(this);
    try {
        const bool registered = co_await isRegistered();
        if (!life || !registered)
            co_return;
        Json body = Json::object();
        body["app_version"] = toStdString(m_sources.appVersion);
        body["brand"] = toStdString(m_sources.brand);
        auto client = m_client;
        BackendClient::Parse<HeartbeatResponse> parse = &HeartbeatResponse::fromJson;
        const QString path = u"/devices/heartbeat"_s;
        const RequestOptions options = suppressed();
        auto beating = client->post<HeartbeatResponse>(path, body, parse, options);
        co_await std::move(beating);
    } catch (...) {
        // The heartbeat never reports an error.
    }
}

} // namespace korvel
