#include "features/download_runtime/data/download_store/daemon_ownership_rules.h"

#include "features/download_runtime/data/download_store/download_store_steps.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace korvel::DaemonOwnershipRules {

std::optional<DownloadStatus> statusForDaemonState(const QString& state) {
    static const QHash<QString, DownloadStatus> statuses = {
        {QStringLiteral("queued"), DownloadStatus::queued},
        {QStringLiteral("transferring"), DownloadStatus::downloading},
        {QStringLiteral("paused"), DownloadStatus::paused},
        {QStringLiteral("waitingForNetwork"), DownloadStatus::waitingForNetwork},
        {QStringLiteral("verifying"), DownloadStatus::postProcessing},
        {QStringLiteral("finalizing"), DownloadStatus::postProcessing},
        {QStringLiteral("completed"), DownloadStatus::completed},
        {QStringLiteral("failed"), DownloadStatus::failed},
        {QStringLiteral("cancelling"), DownloadStatus::cancelled},
        {QStringLiteral("cancelled"), DownloadStatus::cancelled},
        {QStringLiteral("removing"), DownloadStatus::cancelled},
        {QStringLiteral("removed"), DownloadStatus::cancelled},
    };
    const auto it = statuses.constFind(state);
    if (it == statuses.constEnd())
        return std::nullopt;
    return *it;
}

bool isTerminal(const QString& state) {
    return state == QLatin1String("completed") || state == QLatin1String("failed") ||
           state == QLatin1String("cancelled") || state == QLatin1String("removed");
}

DownloadErrorCode appErrorCode(const std::optional<QString>& daemonErrorCode) {
    static const QHash<QString, DownloadErrorCode> codes = {
        {QStringLiteral("authenticationRequired"), DownloadErrorCode::loginRequired},
        {QStringLiteral("accessDenied"), DownloadErrorCode::accessDenied},
        {QStringLiteral("sourceNotFound"), DownloadErrorCode::contentUnavailable},
        {QStringLiteral("sourceChanged"), DownloadErrorCode::contentUnavailable},
        {QStringLiteral("rangeNotSatisfiable"), DownloadErrorCode::contentUnavailable},
        {QStringLiteral("rateLimited"), DownloadErrorCode::rateLimited},
        {QStringLiteral("serverError"), DownloadErrorCode::serverError},
        {QStringLiteral("diskFull"), DownloadErrorCode::diskFull},
        {QStringLiteral("permissionDenied"), DownloadErrorCode::permissionDenied},
        {QStringLiteral("pathNotFound"), DownloadErrorCode::pathNotFound},
        {QStringLiteral("networkOffline"), DownloadErrorCode::networkOffline},
        {QStringLiteral("networkTimeout"), DownloadErrorCode::networkTimeout},
        {QStringLiteral("connectionRefused"), DownloadErrorCode::connectionRefused},
        {QStringLiteral("sslError"), DownloadErrorCode::sslError},
    };
    if (!daemonErrorCode)
        return DownloadErrorCode::unknown;
    return codes.value(*daemonErrorCode, DownloadErrorCode::unknown);
}

QString failureMessage(const std::optional<QString>& daemonErrorCode) {
    return DownloadErrorCodeX::toStoredMessage(
        appErrorCode(daemonErrorCode), daemonErrorCode.value_or(QStringLiteral("Daemon transfer failed")));
}

QString newCreateCommandId() {
    return QStringLiteral("qzd-create-") + uuidV4();
}

QString commandId(const QString& verb, const QString& engineJobId, qint64 engineRevision) {
    return QStringLiteral("qzd-%1-%2-r%3").arg(verb, engineJobId).arg(engineRevision);
}

int daemonPriorityFor(int rowPriority) {
    if (rowPriority > 0)
        return 90;
    return rowPriority < 0 ? 10 : 50;
}

PathContext pathContextFor(const QString& destinationPath) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    const bool windows =
        drive.match(destinationPath).hasMatch() || destinationPath.contains(QLatin1Char('\\'));
    const qsizetype cut = windows ? std::max(destinationPath.lastIndexOf(QLatin1Char('\\')),
                                             destinationPath.lastIndexOf(QLatin1Char('/')))
                                  : destinationPath.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return {QStringLiteral("."), destinationPath};
    QString directory = destinationPath.left(cut);
    // The root keeps its separator: "C:\" and "/" are folders, "C:" and "" are not.
    if (directory.isEmpty() || (windows && directory.size() == 2 && directory.at(1) == QLatin1Char(':')))
        directory = destinationPath.left(cut + 1);
    return {directory, destinationPath.mid(cut + 1)};
}

qint64 speedBetween(qint64 sampleBytes, qint64 sampleEpochMs, qint64 bytes, qint64 epochMs) {
    if (epochMs <= sampleEpochMs || bytes < sampleBytes)
        return 0;
    return (bytes - sampleBytes) * 1000 / (epochMs - sampleEpochMs);
}

} // namespace korvel::DaemonOwnershipRules
