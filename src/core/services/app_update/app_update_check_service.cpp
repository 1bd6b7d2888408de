/*
 * Looks for a newer application version by asking the backend first, then reading a version.json
 * manifest when the backend gives no usable final answer. An update found either way goes through
 * resolveAndNotifyUpdate(), which rejects incomplete metadata and consults the notifier before
 * notifyUpdate() fills the offer cell and may start a mandatory download. An authoritative backend
 * answer ends the check and can clear a standing offer; the manifest path can neither clear one
 * nor make an update mandatory. Errors during a check are logged and come back as the failed
 * outcome.
 */
#include "core/services/app_update/app_update_check_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/release_server.h"
#include "core/utils/async/detach.h"
#include "core/utils/json_fields.h"
#include "core/utils/required_port.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace korvel {
namespace {

// A member that must be of one type when present.
struct ManifestTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs before the options are stored, so the rest of the class uses backend, offer and events
// without a null test. The notifier, network and installed version may be absent and are tested
// where they are used.
AppUpdateCheckService::Options checked(AppUpdateCheckService::Options options)
{
    constexpr const char* owner = "AppUpdateCheckService";
    options.backend = requiredPort(std::move(options.backend), owner, "UpdateCheckBackend");
    options.offer = requiredPort(std::move(options.offer), owner, "OfferCell");
    options.events = requiredPort(std::move(options.events), owner, "UsageEvents");
    return options;
}

} // namespace

AppUpdateCheckService::AppUpdateCheckService(Options options)
    : m_options(checked(std::move(options)))
{
}

// Compares the first three dot-separated parts as numbers, so 1.10.0 is newer than 1.9.5 because
// 10 > 9, which a text comparison would get wrong. A missing or non-numeric part counts as 0,
// further parts are ignored, and equal versions are not newer.
bool AppUpdateCheckService::isNewerVersion(const QString& candidate, const QString& installed)
{
    const QStringList a = candidate.split(QLatin1Char('.'));
    const QStringList b = installed.split(QLatin1Char('.'));
    for (int i = 0; i < 3; ++i) {
        const int x = i < a.size() ? a[i].toInt() : 0;
        const int y = i < b.size() ? b[i].toInt() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// Entries that are not strings are skipped one by one; a value that is no object, or leaves no
// entry, gives nullopt rather than an empty map.
std::optional<QMap<QString, QString>> AppUpdateCheckService::parseChangelogs(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    QMap<QString, QString> notes;
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.value().is_string())
            notes.insert(QString::fromStdString(it.key()), jsonString(it.value()));
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

// Builds the offer without comparing versions: updateAvailable is set up front, and the caller
// decides with isNewerVersion(). Download, checksum and size are looked up under the platform key,
// and a missing one is simply left unset. The try block spans the whole body, so a field of the
// wrong type leaves as a ManifestTypeError naming its key.
UpdateCheckResponse AppUpdateCheckService::offerFromManifest(const Json& manifest, const QString& installed,
                                                             const QString& platformKey) try {
    const std::string platform = platformKey.toStdString();
    UpdateCheckResponse offer;
    offer.updateAvailable = true;
    offer.authoritative = false;
    offer.latestVersion = JsonFields::optionalText(manifest, "version");
    offer.currentVersion = installed;
    if (const auto mandatory = JsonFields::optionalBool(manifest, "mandatory"))
        offer.isMandatory = *mandatory;
    offer.releaseNotes = JsonFields::optionalText(manifest, "changelog");
    if (const Json* changelogs = JsonLenient::member(manifest, "changelogs"))
        offer.changelogs = parseChangelogs(*changelogs);
    const Json* downloads = JsonFields::optionalObject(manifest, "downloads");
    offer.downloadUrl = downloads ? JsonFields::optionalText(*downloads, platform.c_str()) : std::nullopt;
    const Json* checksums = JsonFields::optionalObject(manifest, "checksums");
    offer.checksum = checksums ? JsonFields::optionalText(*checksums, platform.c_str()) : std::nullopt;
    if (const Json* sizes = JsonFields::optionalObject(manifest, "file_sizes")) {
        if (const Json* size = JsonLenient::member(*sizes, platform.c_str())) {
            if (!size->is_number())
                throw ManifestTypeError("TypeError: file_sizes");
            // Read as a double so that a size written as 1048576.0 is accepted too; a fraction is
            // cut off.
            offer.fileSize = static_cast<qint64>(size->get<double>());
        }
    }
    return offer;
} catch (const JsonFieldTypeError& error) {
    throw ManifestTypeError("TypeError: " + error.key().toStdString());
}

QCoro::Task<AppUpdateCheckOutcome> AppUpdateCheckService::performUpdateCheck()
{
    const Lifetime life(m_scope);
    try {
        if (!m_options.installedVersion) {
            appLogger().warning(QStringLiteral(
                "App update check skipped: installed version is unknown (package metadata unavailable)"));
            // Without an installed version no offer can be compared, so an earlier one is
            // withdrawn as well.
            clearUpdateOffer();
            co_return AppUpdateCheckOutcome::failed;
        }
        auto asking = m_options.backend->checkUpdate(*m_options.installedVersion);
        const Result<UpdateCheckResponse> result = co_await std::move(asking);
        // The owner may have gone during the wait; no member may be used past this point unless
        // the scope is alive.
        if (!life)
            co_return AppUpdateCheckOutcome::failed;
        // A failed request only gets logged here and falls through to the manifest.
        if (result.isFailure()) {
            appLogger().debug(QStringLiteral("Backend update check failed: ") + errorText(result.exceptionOrNull()));
        } else {
            const UpdateCheckResponse answer = result.dataOrThrow();
            if (answer.updateAvailable) {
                // True also covers an offer the notifier deferred, so the outcome says
                // updateAvailable although the offer cell was not changed.
                if (resolveAndNotifyUpdate(answer, true))
                    co_return AppUpdateCheckOutcome::updateAvailable;
                // Unusable metadata in an authoritative answer ends the check as failed; in any
                // other answer the manifest still gets its chance.
                if (answer.authoritative) {
                    clearUpdateOffer();
                    co_return AppUpdateCheckOutcome::failed;
                }
            } else if (answer.authoritative) {
                clearUpdateOffer();
                co_return AppUpdateCheckOutcome::upToDate;
            }
        }
        // Reached after a failed request, a non-authoritative answer of no update, or a
        // non-authoritative offer with incomplete metadata.
        auto fallback = checkVersionJsonFallback();
        co_return co_await std::move(fallback);
    } catch (...) {
        appLogger().debug(QStringLiteral("Update check error: ") + errorText(std::current_exception()));
        co_return AppUpdateCheckOutcome::failed;
    }
}

QCoro::Task<AppUpdateCheckOutcome> AppUpdateCheckService::checkVersionJsonFallback()
{
    if (!m_options.installedVersion || !m_options.network)
        co_return AppUpdateCheckOutcome::failed;
    const QString installed = *m_options.installedVersion;
    QNetworkRequest request{QUrl(m_options.manifestUrl)};
    // In milliseconds: Qt aborts the request when no data moves for 10 seconds.
    request.setTransferTimeout(10000);
    trustAlso(request, m_options.extraTrusted);
    const Lifetime life(m_scope);
    // Qt leaves deleting the reply to the caller; the unique_ptr does so on every return below.
    std::unique_ptr<QNetworkReply> reply(co_await m_options.network->get(request));
    if (!life)
        co_return AppUpdateCheckOutcome::failed;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without a status attribute no HTTP response arrived, for example when offline. That is
    // logged at debug level, while a response other than 200 is a warning.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        appLogger().debug(QStringLiteral("version.json fallback failed (non-critical): ") + reply->errorString());
        co_return AppUpdateCheckOutcome::failed;
    }
    if (status != 200) {
        appLogger().warning(QStringLiteral("version.json fallback failed: HTTP ") + QString::number(status));
        co_return AppUpdateCheckOutcome::failed;
    }
    try {
        const Json manifest = parseJsonLenient(reply->readAll());
        if (!manifest.is_object())
            throw ManifestTypeError("FormatException");
        // The code below dereferences latestVersion, so a manifest without this member has to end
        // here.
        if (!JsonLenient::member(manifest, "version")) {
            appLogger().warning(QStringLiteral("version.json fallback failed: no version field"));
            co_return AppUpdateCheckOutcome::failed;
        }
        const UpdateCheckResponse offer = offerFromManifest(manifest, installed, m_options.platformKey);
        if (!isNewerVersion(*offer.latestVersion, installed))
            co_return AppUpdateCheckOutcome::upToDate;
        appLogger().info(QStringLiteral("Update found via version.json: ") + *offer.latestVersion
                         + QStringLiteral(" (current: ") + installed + QLatin1Char(')'));
        // Passing false drops the manifest's mandatory flag, so an offer from this path never
        // starts a download by itself.
        co_return resolveAndNotifyUpdate(offer, false) ? AppUpdateCheckOutcome::updateAvailable
                                                       : AppUpdateCheckOutcome::failed;
    } catch (const std::exception& e) {
        appLogger().warning(QStringLiteral("version.json fallback failed: ") + QString::fromUtf8(e.what()));
        co_return AppUpdateCheckOutcome::failed;
    }
}

// Returns false only for incomplete metadata. A deferred offer returns true without being
// published or tracked, since the update does exist.
bool AppUpdateCheckService::resolveAndNotifyUpdate(const UpdateCheckResponse& answer, bool honorMandatory)
{
    const QString version = answer.latestVersion.value_or(QString());
    if (!answer.hasValidArtifactMetadata()) {
        appLogger().warning(QStringLiteral("Ignoring incomplete update metadata for ") + version);
        trackOffer(QStringLiteral("update_offer_rejected"), answer,
                   {{QStringLiteral("error_code"), QStringLiteral("metadata_invalid")}});
        return false;
    }
    // Works on a copy, as the published offer differs from the answer: it is marked available and
    // non-authoritative, and stays mandatory only when the caller honors that flag.
    UpdateCheckResponse offer = answer;
    offer.updateAvailable = true;
    offer.authoritative = false;
    offer.isMandatory = honorMandatory && answer.isMandatory;
    // With no notifier there is nothing to ask, and the offer is published directly.
    if (m_options.notifier && !m_options.notifier->prepareForOffer(version)) {
        appLogger().info(QStringLiteral("Deferring update ") + version
                         + QStringLiteral(" while another update operation is active"));
        return true;
    }
    trackOffer(QStringLiteral("update_offer_presented"), offer, {{QStringLiteral("mandatory"), offer.isMandatory}});
    notifyUpdate(offer);
    return true;
}

void AppUpdateCheckService::trackOffer(const QString& event, const UpdateCheckResponse& answer, QVariantMap extra)
{
    QVariantMap properties{{QStringLiteral("current_version"), m_options.installedVersion.value_or(QString())},
                           {QStringLiteral("platform"), QStringLiteral("linux")}};
    if (answer.latestVersion)
        properties.insert(QStringLiteral("latest_version"), *answer.latestVersion);
    // Inserted last, so an extra property replaces a common one of the same name.
    properties.insert(extra);
    // A failure while tracking is swallowed, because it must not stop the offer from being
    // published.
    try {
        m_options.events->track(event, properties);
    } catch (...) {
    }
}

void AppUpdateCheckService::notifyUpdate(const UpdateCheckResponse& offer)
{
    appLogger().info(QStringLiteral("Update available: ") + offer.latestVersion.value_or(QString())
                     + QStringLiteral(" (mandatory: ") + (offer.isMandatory ? QStringLiteral("true") : QStringLiteral("false"))
                     + QLatin1Char(')'));
    // The cell is filled before tracking and downloading, so the offer stands whatever happens in
    // those steps.
    m_options.offer->set(offer);
    try {
        m_options.events->track(QStringLiteral("update_available"),
                                {{QStringLiteral("latest_version"), offer.latestVersion.value_or(QString())},
                                 {QStringLiteral("is_mandatory"), offer.isMandatory}});
    } catch (...) {
    }
    const auto notifier = m_options.notifier;
    // Only an idle notifier starts a download, so a repeated check does not start a second one
    // over an operation in progress or a finished result. An offer without a download address is
    // still shown but fetches nothing.
    if (offer.isMandatory && notifier && notifier->state().status == UpdateStatus::idle && offer.downloadUrl
        && !offer.downloadUrl->isEmpty()) {
        appLogger().info(QStringLiteral("Mandatory update — starting background download"));
        detach(notifier->downloadUpdate(*offer.downloadUrl, offer.checksum.value_or(QString()),
                                        offer.latestVersion.value_or(QString()), offer.fileSize,
                                        QStringLiteral("startup_mandatory")),
               notifier.get());
    }
}

// Withdraws the offer and resets the notifier only when it is waiting to retry, ready to install
// or failed. In any other status the notifier is left alone, so work under way is not cut off.
void AppUpdateCheckService::clearUpdateOffer()
{
    m_options.offer->set(std::nullopt);
    const auto notifier = m_options.notifier;
    if (!notifier)
        return;
    const UpdateStatus status = notifier->state().status;
    if (status == UpdateStatus::waitingToRetry || status == UpdateStatus::readyToInstall
        || status == UpdateStatus::failed)
        notifier->reset();
}

} // namespace korvel
