#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"
#include "core/network/state_cell.h"
#include "core/services/app_update/update_check_backend.h"
#include "core/update/app_update_check_coordinator.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QMap>
#include <QSslCertificate>
#include <QVariantMap>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class AutoUpdateNotifier;
class UsageEvents;

// One update check: the maker's backend first, the brand's release manifest
// when the backend gives no usable answer; the answer becomes the current
// offer that the update surfaces and the download read.
class AppUpdateCheckService final {
public:
    using OfferCell = StateCell<std::optional<UpdateCheckResponse>>;

    struct Options {
        // None when the package version could not be read at start-up.
        std::optional<QString> installedVersion;
        // Required.
        std::shared_ptr<UpdateCheckBackend> backend;
        QNetworkAccessManager* network = nullptr;
        QString manifestUrl;
        // Trusted beside the system's certificates for the manifest.
        QList<QSslCertificate> extraTrusted;
        // The manifest's member of this platform under "downloads", "checksums" and "file_sizes".
        QString platformKey = QStringLiteral("linux");
        // Required.
        std::shared_ptr<OfferCell> offer;
        std::shared_ptr<AutoUpdateNotifier> notifier;
        // Required.
        std::shared_ptr<UsageEvents> events;
    };

    // A missing required member throws std::invalid_argument naming it.
    explicit AppUpdateCheckService(Options options);

    QCoro::Task<AppUpdateCheckOutcome> performUpdateCheck();
    QCoro::Task<AppUpdateCheckOutcome> checkVersionJsonFallback();

    // Compares the first three dot-separated numbers (a part that is not a
    // number reads 0); later parts are ignored.
    static bool isNewerVersion(const QString& candidate, const QString& installed);
    static std::optional<QMap<QString, QString>> parseChangelogs(const Json& value);
    // The offer built from a release manifest; throws on members of the wrong type.
    static UpdateCheckResponse offerFromManifest(const Json& manifest, const QString& installed,
                                                 const QString& platformKey);

    bool resolveAndNotifyUpdate(const UpdateCheckResponse& answer, bool honorMandatory);
    void clearUpdateOffer();

private:
    void notifyUpdate(const UpdateCheckResponse& offer);
    void trackOffer(const QString& event, const UpdateCheckResponse& answer, QVariantMap extra);

    Options m_options;
    LifetimeScope m_scope;
};

} // namespace korvel
