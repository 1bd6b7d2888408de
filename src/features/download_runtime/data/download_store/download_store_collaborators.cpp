#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include "core/errors/app_exception.h"

#include <QDir>

namespace korvel {

namespace {
AppException vaultRule(const char* code) {
    return AppException::validation(QString::fromLatin1(code));
}
} // namespace

bool looksLikeVaultInboxPath(const QString& path) {
    const QStringList segments =
        QDir::cleanPath(QDir::fromNativeSeparators(path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        if (segments[i] == QStringLiteral("vault") && segments[i + 1] == QStringLiteral("inbox"))
            return true;
    return false;
}

QCoro::Task<> NoVaultDirectDownloadAdmission::validate(std::optional<QString> reservationId,
                                                       QString savePath) {
    if (looksLikeVaultInboxPath(savePath))
        throw vaultRule(reservationId ? "vault_reservation_invalid" : "vault_reservation_required");
    if (reservationId)
        throw vaultRule("vault_reservation_destination_mismatch");
    co_return;
}

QCoro::Task<> NoVaultDirectDownloadAdmission::validateBound(qint64, QString savePath) {
    if (looksLikeVaultInboxPath(savePath))
        throw vaultRule("vault_reservation_invalid");
    co_return;
}

QCoro::Task<bool> NoVaultDirectDownloadAdmission::hasDirectBinding(qint64) {
    co_return false;
}

} // namespace korvel
