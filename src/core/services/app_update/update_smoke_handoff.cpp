/*
 * Parses the switches of a diagnostic launch and then drives a local package through the
 * notifier's own install entry. The run hashes the package, publishes an offer that describes it,
 * sets the admission hook and seeds the notifier with the same digest, size and version, all
 * before it calls installAndRestart. Success means that the process ends during that call, so the
 * code after it is reached only when the hand-off failed.
 */
#include "core/services/app_update/update_smoke_handoff.h"

#include "core/crypto/sha256.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/platform/process_exit.h"
#include "core/services/app_update/auto_update_notifier.h"
#include "core/services/app_update/install_leases.h"
#include "core/utils/required_port.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel {
namespace {

// Never requested: the reserved ".invalid" top-level domain does not resolve.
const QString kPlaceholderBase = QStringLiteral("https://update-smoke.invalid/");

} // namespace

std::optional<UpdateSmokeRequest> UpdateSmokeRequest::parse(const QStringList& arguments,
                                                            const QString& environmentValue)
{
    // Only the exact text "1" switches this on; "true" or an empty value gives no request,
    // whatever the switches say.
    if (environmentValue != QLatin1String("1"))
        return std::nullopt;
    const QString installSwitch = QStringLiteral("--update-smoke-install=");
    const QString versionSwitch = QStringLiteral("--update-smoke-version=");
    UpdateSmokeRequest request;
    // A later switch overwrites an earlier one even with nothing: a final
    // "--update-smoke-install=" empties the path, and the whole request is then refused below.
    for (const QString& argument : arguments) {
        if (argument.startsWith(installSwitch))
            request.installerPath = argument.mid(installSwitch.size()).trimmed();
        else if (argument.startsWith(versionSwitch))
            request.version = argument.mid(versionSwitch.size()).trimmed();
        else if (argument == QLatin1String("--update-smoke-stranded-profile"))
            request.strandedProfile = true;
    }
    // Leading zeros and suffixes do not match: "1.20.3" and "0.0.1" pass, "1.02.3" and
    // "1.2.3-beta" do not.
    static const QRegularExpression semantic(QStringLiteral("^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$"));
    if (request.installerPath.isEmpty() || !semantic.match(request.version).hasMatch())
        return std::nullopt;
    return request;
}

QCoro::Task<> UpdateSmokeHandoff::run(Ports ports, UpdateSmokeRequest request)
{
    constexpr const char* owner = "UpdateSmokeHandoff";
    // The notifier is a raw pointer that this task does not own, so it has to outlive the whole
    // run, waits included.
    if (!ports.notifier)
        throw std::invalid_argument("UpdateSmokeHandoff: the AutoUpdateNotifier is required");
    requiredPort(ports.offer, owner, "offer cell");
    requiredPort(ports.installLeases, owner, "InstallLeases");
    requiredPort(ports.exit, owner, "ProcessExit");
    if (!QFileInfo(request.installerPath).isFile()) {
        appLogger().error(QStringLiteral("Update smoke: installer not found at ") + request.installerPath);
        ports.exit->exit(kMissingInstallerExit);
        // Needed in case exit returns to its caller: without it the missing package would go on to
        // be hashed and offered.
        co_return;
    }
    const std::string path = QFile::encodeName(request.installerPath).toStdString();
    // Hashing runs on a pool thread so that a large package does not hold up the calling thread;
    // the lambda owns its copy of the path.
    QFuture<std::string> hashing = QtConcurrent::run([path] { return crypto::sha256FileHex(path); });
    const std::string hex = co_await std::move(hashing);
    const QString digest = QString::fromStdString(hex);
    const qint64 size = QFileInfo(request.installerPath).size();

    UpdateCheckResponse offer;
    offer.updateAvailable = true;
    offer.latestVersion = request.version;
    offer.currentVersion = ports.runningVersion;
    offer.downloadUrl = kPlaceholderBase + QFileInfo(request.installerPath).fileName();
    offer.fileSize = size;
    offer.checksum = digest;
    // The offer carries the digest, size and version that are seeded below.
    // CurrentOfferInstallAuthority judges a ready package against an offer cell, so the two
    // descriptions must stay the same.
    ports.offer->set(offer);

    // The smoke launch always passes its admission explicitly: the gate's
    // install lease, refused while work runs.
    ports.notifier->installAdmission = [leases = ports.installLeases]() -> QCoro::Task<AdmissionLease> {
        AdmissionLease lease = leases->tryAcquireInstall();
        if (!lease)
            appLogger().error(QStringLiteral("Update smoke: active-work gate refused the install"));
        co_return lease;
    };
    if (request.strandedProfile)
        appLogger().warning(QStringLiteral("Update smoke: the stranded profile is not seeded on this platform"));
    ports.notifier->seedReadyInstallerForSmoke(request.installerPath, digest, size, request.version);
    appLogger().warning(QStringLiteral("Update smoke: driving installAndRestart for ") + request.version
                        + QStringLiteral(" from ") + request.installerPath);
    // Nothing may escape from the install, or the exit code at the end would not be reached.
    try {
        auto installing = ports.notifier->installAndRestart();
        co_await std::move(installing);
    } catch (...) {
        appLogger().error(QStringLiteral("Update smoke: install entry threw"), LogError(std::current_exception()),
                          currentStackTrace());
    }
    appLogger().error(QStringLiteral("Update smoke: handoff did not occur: ")
                      + ports.notifier->state().error.value_or(QStringLiteral("no error recorded")));
    ports.exit->exit(kHandoffReturnedExit);
}

} // namespace korvel
