#pragma once

#include "core/platform/clock.h"
#include "features/browser/data/browser_credential_sanitizers.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {
class CredentialStore;
}

namespace korvel::browser {

class BrowserVaultIndex;

// A browser intent's session credentials (cookies, sensitive headers and
// header scopes), kept apart from the download rows as sealed secrets for at
// most a day, until the download engine has used them. Every instance in the
// process shares one mutation chain, so they behave as one vault.
class BrowserSessionCookieVault final : public std::enable_shared_from_this<BrowserSessionCookieVault> {
public:
    static constexpr qsizetype kMaxEntryBytes = 401'408;
    static constexpr int kMaxEntries = 256;
    static inline const QString keyPrefix = QStringLiteral("korvel_browser_cookie_");
    static inline const QString indexKey = QStringLiteral("korvel_browser_cookie_index_v1");

    BrowserSessionCookieVault(std::shared_ptr<CredentialStore> storage, std::shared_ptr<const Clock> clock);

    // "intent_" and 24 lower-case hexadecimal digits.
    static bool isBrowserIntentId(const std::optional<QString>& text);

    // False when nothing was stored: a bad id or cookie text, a header or
    // scope that sanitising would drop, nothing to store, or a storage
    // failure. Never fails.
    QCoro::Task<bool> write(QString intentId, std::optional<QString> cookies, ScopeEntries requestHeaderScopes,
                            HeaderEntries sensitiveHeaders = {});
    // None when there is no valid entry; an oversized, malformed, expired or
    // empty entry is deleted. Never fails.
    QCoro::Task<std::optional<BrowserSessionCredentials>> readCredentials(QString intentId);
    // Never fails; does nothing for a text that is no intent id.
    QCoro::Task<> remove(QString intentId);
    // For a vault reset: true only once neither the entry nor its index line
    // is left; false for a text that is no intent id or on any storage failure.
    QCoro::Task<bool> deleteForVaultReset(QString intentId);
    // Drops every entry written more than a day ago. Never fails.
    QCoro::Task<> purgeExpired();

private:
    QCoro::Task<bool> writeStep(QString intentId, QString entry);
    QCoro::Task<bool> removeStep(QString intentId);
    QCoro::Task<bool> resetStep(QString intentId);
    QCoro::Task<bool> purgeStep();
    QCoro::Task<> purgeIndex(BrowserVaultIndex& index, qint64 nowMs);

    std::shared_ptr<CredentialStore> m_storage;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace korvel::browser
