#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QRegularExpression>

namespace korvel {

namespace {
AppException vaultRule(const char* code) {
    return AppException::validation(QString::fromLatin1(code));
}
} // namespace

bool looksLikeVaultInboxPath(const QString& path) {
    // A backslash or a drive letter means a Windows path, whose separators are either slash.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    const bool windows = path.contains(QLatin1Char('\\')) || drive.match(path).hasMatch();
    const QString unified = windows ? QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')) : path;
    const QStringList segments = QDir::cleanPath(unified).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < segments.size(); ++i)
        if (segments[i].compare(QLatin1String("vault"), Qt::CaseInsensitive) == 0 &&
            segments[i + 1].compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0)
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
