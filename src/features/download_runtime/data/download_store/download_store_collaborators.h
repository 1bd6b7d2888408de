#pragma once

#include "features/download_model/domain/entities/library_filing.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/media_types/domain/vault_download_paths.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <optional>

// What the download repository needs of services that live elsewhere: each is
// a narrow interface here, and the composition root binds the real service.
namespace korvel {

// The scopes that the caller of a creation runs in; none outside of one.
class DownloadCreationScopes {
public:
    virtual ~DownloadCreationScopes() = default;
    virtual std::optional<DownloadSourceIdentityScope> currentSourceIdentity() = 0;
    virtual std::optional<LibraryFiling> currentLibraryOrganization() = 0;
};

// The rules of downloads saved straight into the vault inbox. Each check
// throws the validation error that names the broken rule.
class VaultDirectDownloadAdmission {
public:
    virtual ~VaultDirectDownloadAdmission() = default;
    virtual QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath) = 0;
    virtual QCoro::Task<> validateBound(qint64 downloadId, QString savePath) = 0;
    virtual QCoro::Task<bool> hasDirectBinding(qint64 downloadId) = 0;
};

// Without a vault, no reservation exists: a reservation or an inbox path is refused.
class NoVaultDirectDownloadAdmission final : public VaultDirectDownloadAdmission {
public:
    QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath) override;
    QCoro::Task<> validateBound(qint64 downloadId, QString savePath) override;
    QCoro::Task<bool> hasDirectBinding(qint64 downloadId) override;
};

inline bool looksLikeVaultInboxPath(const QString& path) {
    return VaultDownloadDestination::looksLikeInboxPath(path);
}

// The request the companion browser made for a download: what a transfer
// must send again to be served the same file.
struct BrowserDirectRequestContext {
    QString method = QStringLiteral("GET");
    std::optional<QString> bodyBase64;
    QMap<QString, QString> headers;
    // Headers by scope: an origin, or a full URL under it.
    QMap<QString, QMap<QString, QString>> headerScopes;
    bool originScopedHeaders = false;
    // Its own Cookie header value, and its cookie list as Netscape text.
    std::optional<QString> cookieHeader;
    std::optional<QString> netscapeCookies;
    // What it gives for the URL it was read for: its headers with that URL's
    // scope laid over them, and the Cookie header of its cookie list.
    QMap<QString, QString> headersForUrl;
    std::optional<QString> cookieListHeader;

    bool isOneShotPost() const { return method == QLatin1String("POST") && bodyBase64.has_value(); }
};

// Request contexts that the companion browser handed over, per download id.
class BrowserDirectRequestVault {
public:
    virtual ~BrowserDirectRequestVault() = default;
    // The context kept for the download and URL; none when there is none or
    // it cannot be read. Never fails.
    virtual QCoro::Task<std::optional<BrowserDirectRequestContext>> read(qint64 downloadId, QString url) = 0;
    // A one-shot POST's context, removed before it is handed out, so it is
    // sent at most once; none for any other. Never fails.
    virtual QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeOneShotPost(qint64 downloadId,
                                                                                       QString url) = 0;
    // Never fails; ids below 1 are ignored.
    virtual QCoro::Task<> remove(qint64 downloadId) = 0;
};

// Commands to the native download daemon for the rows it owns.
class DaemonDownloadOwnershipService {
public:
    virtual ~DaemonDownloadOwnershipService() = default;
    virtual QCoro::Task<> setPriority(qint64 downloadId, int daemonPriority) = 0;
};

} // namespace korvel
