#pragma once

#include "core/platform/clock.h"
#include "features/browser/data/browser_credential_sanitizers.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace korvel {
class CredentialStore;
}

namespace korvel::browser {

class BrowserVaultIndex;

// The browser's request for one download, as it must be sent again.
struct BrowserDirectRequestContext {
    HeaderMap headers;
    HeaderScopes requestHeaderScopes;
    std::optional<QString> cookies;
    std::optional<QString> netscapeCookies;
    QString method = QStringLiteral("GET");
    std::optional<QString> bodyBase64;
    bool originScopedHeaders = false;

    bool isOneShotPost() const { return method == QLatin1String("POST") && bodyBase64.has_value(); }
    // The context's headers, overlaid with the scope that applies to the URL.
    HeaderMap headersForUrl(const QUrl& url) const;
};

// What the companion browser hands over for a download.
struct BrowserDirectRequest {
    qint64 downloadId = 0;
    QString url;
    HeaderEntries headers;
    ScopeEntries requestHeaderScopes;
    std::optional<QString> netscapeCookies;
    std::optional<QString> cookiesString;
    QString requestMethod = QStringLiteral("GET");
    std::optional<QString> bodyBase64;
    bool originScopedHeaders = false;
    // When the secret storage fails, keep the context in this process only.
    bool allowEphemeralFallback = false;
};

// One request context per download id, sealed in the secret storage for at
// most a day, so a download's engine can send the browser's request again,
// after a restart too. A POST body is handed out at most once.
class BrowserDirectRequestVault final : public std::enable_shared_from_this<BrowserDirectRequestVault> {
public:
    static constexpr qsizetype kMaxEntryBytes = 1'638'400;
    static constexpr int kMaxEntries = 256;
    static constexpr std::chrono::hours kLifetime{24};
    static inline const QString keyPrefix = QStringLiteral("korvel_browser_direct_");
    static inline const QString indexKey = QStringLiteral("korvel_browser_direct_index_v1");

    BrowserDirectRequestVault(std::shared_ptr<CredentialStore> storage, std::shared_ptr<const Clock> clock);

    // True when stored, or when there was nothing worth storing. Never fails.
    QCoro::Task<bool> write(BrowserDirectRequest request);
    // Never fails; an oversized, malformed, expired or foreign entry is deleted.
    QCoro::Task<std::optional<BrowserDirectRequestContext>> read(qint64 downloadId, QString url);
    // The one-shot POST context, removed before it is handed out; none for a GET.
    QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeOneShotPost(qint64 downloadId, QString url);
    // Never fails.
    QCoro::Task<> remove(qint64 downloadId);
    // For a vault reset: true only once neither the entry nor its index line
    // is left; false for an id below 1 or on any storage failure.
    QCoro::Task<bool> deleteForVaultReset(qint64 downloadId);
    // Drops every entry older than a day, from the storage and from this
    // process's memory. Never fails.
    QCoro::Task<> purgeExpired();

    // The Cookie header that a Netscape cookie text gives for the URL at `now`.
    static std::optional<QString> cookieHeaderForUrl(const std::optional<QString>& netscapeCookies, const QUrl& url,
                                                     Instant now);
    static std::optional<QString> sanitizeCookieHeader(const std::optional<QString>& text);
    static std::optional<QString> sanitizeNetscapeCookies(const std::optional<QString>& text);
    static std::optional<QString> sanitizePostBodyBase64(const std::optional<QString>& text);

private:
    struct Stored;

    QCoro::Task<bool> writeStep(qint64 id, QString entry, qint64 createdAtMs);
    QCoro::Task<std::optional<BrowserDirectRequestContext>> consumeStep(qint64 id, QString safeUrl);
    QCoro::Task<bool> removeStep(qint64 id);
    QCoro::Task<bool> resetStep(qint64 id);
    QCoro::Task<bool> purgeStep();
    QCoro::Task<std::optional<Stored>> entryText(qint64 id);
    QCoro::Task<> dropFromIndex(qint64 id);
    QCoro::Task<> purgeIndex(BrowserVaultIndex& index, qint64 nowMs);
    std::optional<BrowserDirectRequestContext> decode(const QString& text, const QString& safeUrl) const;
    void keepInMemory(qint64 id, QString entry);
    void forget(qint64 id);

    std::shared_ptr<CredentialStore> m_storage;
    std::shared_ptr<const Clock> m_clock;
    QList<std::pair<qint64, QString>> m_memory;
};

} // namespace korvel::browser
