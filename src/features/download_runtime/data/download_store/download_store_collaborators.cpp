#include "features/download_runtime/data/download_store/download_store_collaborators.h"

#include "core/errors/app_exception.h"

namespace korvel {

namespace {
AppException vaultRule(const char* code) {
    return AppException::validation(QString::fromLatin1(code));
}
} // namespace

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
