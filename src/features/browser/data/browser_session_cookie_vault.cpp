#include "features/browser/data/browser_session_cookie_vault.h"

#include "core/logging/app_logger.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/utils/json_fields.h"
#include "features/browser/data/browser_header_json.h"
#include "features/browser/data/browser_mutation_chain.h"
#include "features/browser/data/browser_vault_index.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>

namespace korvel::browser {

using namespace BrowserCredentialSanitizers;

namespace {

constexpr qint64 kCookieLifetimeMs = 86'400'000;
constexpr qint64 kCookieClockSkewMs = 300'000;
// Beyond this a millisecond count is no date.
constexpr qint64 kLatestDateMs = 8'640'000'000'000'000;

BrowserMutationChain& cookieVaultChain() {
    static auto* chain = new BrowserMutationChain();
    return *chain;
}

qint64 cookieVaultNowMs(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
}

QString cookieEntryKey(const QString& intentId) {
    return BrowserSessionCookieVault::keyPrefix + intentId;
}

BrowserVaultIndex readCookieIndex(const std::optional<QString>& text) {
    return BrowserVaultIndex::parse(text, BrowserSessionCookieVault::kMaxEntries, [](const QString& key) {
        return BrowserSessionCookieVault::isBrowserIntentId(key);
    });
}

// What a stored entry turned out to be.
struct DecodedCookieEntry {
    std::optional<BrowserSessionCredentials> credentials;
    // The entry could not be judged; it stays.
    bool unreadable = false;
};

DecodedCookieEntry decodeCookieEntry(const QString& text, qint64 nowMs) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > BrowserSessionCookieVault::kMaxEntryBytes)
        return {};
    const Json entry = parseJsonLenient(bytes);
    if (!entry.is_object())
        return {};
    static const QStringList known = {QStringLiteral("createdAt"), QStringLiteral("cookies"),
                                      QStringLiteral("sensitiveHeaders"), QStringLiteral("requestHeaderScopes")};
    for (const auto& [key, value] : entry.items()) {
        if (!known.contains(toQString(key)))
            return {};
    }
    const auto created = entry.find("createdAt");
    if (created == entry.end() || !created->is_number_integer())
        return {};
    const Json& cookies = JsonLenient::memberOrNull(entry, "cookies");
    const Json& headers = JsonLenient::memberOrNull(entry, "sensitiveHeaders");
    const Json& scopes = JsonLenient::memberOrNull(entry, "requestHeaderScopes");
    if ((!cookies.is_null() && !cookies.is_string()) || (!headers.is_null() && !headers.is_object()) ||
        (!scopes.is_null() && !scopes.is_object()))
        return {};

    const auto headerEntries = headers.is_null() ? std::optional<HeaderEntries>(HeaderEntries{})
                                                 : headerEntriesFromJson(headers);
    const auto scopeEntries = scopes.is_null() ? std::optional<ScopeEntries>(ScopeEntries{})
                                               : scopeEntriesFromJson(scopes);
    if (!headerEntries || !scopeEntries)
        return {};
    BrowserSessionCredentials credentials;
    if (cookies.is_string())
        credentials.cookies = jsonString(cookies);
    credentials.sensitiveHeaders = sanitizeSensitiveHeaders(*headerEntries);
    credentials.requestHeaderScopes = sanitizeRequestHeaderScopes(*scopeEntries);

    const qint64 createdAt = created->get<qint64>();
    if (std::abs(createdAt) > kLatestDateMs)
        return {std::nullopt, true};
    if (createdAt > nowMs + kCookieClockSkewMs || nowMs - createdAt > kCookieLifetimeMs)
        return {};
    if ((credentials.cookies && !isAcceptableNetscapeCookies(*credentials.cookies)) ||
        credentials.sensitiveHeaders.size() != headerEntries->size() ||
        credentials.requestHeaderScopes.size() != scopeEntries->size())
        return {};
    if (!credentials.cookies && credentials.sensitiveHeaders.isEmpty() && credentials.requestHeaderScopes.isEmpty())
        return {};
    return {credentials, false};
}

} // namespace

BrowserSessionCookieVault::BrowserSessionCookieVault(std::shared_ptr<CredentialStore> storage,
                                                     std::shared_ptr<const Clock> clock)
    : m_storage(std::move(storage))
    , m_clock(std::move(clock)) {}

bool BrowserSessionCookieVault::isBrowserIntentId(const std::optional<QString>& text) {
    static const QRegularExpression pattern(QStringLiteral("^intent_[0-9a-f]{24}\\z"));
    return text && pattern.match(*text).hasMatch();
}

QCoro::Task<bool> BrowserSessionCookieVault::write(QString intentId, std::optional<QString> cookies,
                                                   ScopeEntries requestHeaderScopes, HeaderEntries sensitiveHeaders) {
    auto self = shared_from_this();
    const HeaderMap headers = sanitizeSensitiveHeaders(sensitiveHeaders);
    const HeaderScopes scopes = sanitizeRequestHeaderScopes(requestHeaderScopes);
    if (!isBrowserIntentId(intentId) || (cookies && !isAcceptableNetscapeCookies(*cookies)))
        co_return false;
    // Sanitising may tidy names and values, never drop what was handed over.
    if (headers.size() < sensitiveHeaders.size() || scopes.size() < requestHeaderScopes.size())
        co_return false;
    if (!cookies && headers.isEmpty() && scopes.isEmpty())
        co_return false;
    Json entry = Json::object();
    entry["createdAt"] = cookieVaultNowMs(*m_clock);
    entry["cookies"] = cookies ? Json(toStdString(*cookies)) : Json(nullptr);
    entry["sensitiveHeaders"] = headersToJson(headers);
    entry["requestHeaderScopes"] = scopesToJson(scopes);
    const QString text = toQString(entry.dump());
    if (text.toUtf8().size() > kMaxEntryBytes)
        co_return false;
    std::function<QCoro::Task<bool>()> step = [self, intentId, text] { return self->writeStep(intentId, text); };
    auto storing = cookieVaultChain().run<bool>(std::move(step));
    co_return co_await std::move(storing);
}

QCoro::Task<> BrowserSessionCookieVault::purgeIndex(BrowserVaultIndex& index, qint64 nowMs) {
    return dropEntriesWrittenBefore(index, m_storage, keyPrefix, nowMs - kCookieLifetimeMs);
}

QCoro::Task<bool> BrowserSessionCookieVault::writeStep(QString intentId, QString entry) {
    auto self = shared_from_this();
    const auto storage = m_storage;
    bool entryWritten = false;
    bool failed = false;
    try {
        const qint64 nowMs = cookieVaultNowMs(*m_clock);
        auto reading = storage->read(indexKey);
        BrowserVaultIndex index = readCookieIndex(co_await std::move(reading));
        auto purging = purgeIndex(index, nowMs);
        co_await std::move(purging);
        if (!index.contains(intentId) && index.size() >= kMaxEntries) {
            const QString evicted = *index.oldest();
            co_await storage->remove(cookieEntryKey(evicted));
            index.erase(evicted);
        }
        co_await storage->writeVerified(cookieEntryKey(intentId), entry);
        entryWritten = true;
        index.set(intentId, nowMs);
        co_await storage->writeVerified(indexKey, index.text());
    } catch (...) {
        failed = true;
    }
    if (!failed)
        co_return true;
    appLogger().warning(QStringLiteral("Browser cookie secure storage unavailable"));
    if (entryWritten) {
        try {
            co_await storage->remove(cookieEntryKey(intentId));
        } catch (...) {
        }
    }
    co_return false;
}

QCoro::Task<std::optional<BrowserSessionCredentials>> BrowserSessionCookieVault::readCredentials(QString intentId) {
    auto self = shared_from_this();
    if (!isBrowserIntentId(intentId))
        co_return std::nullopt;
    const auto storage = m_storage;
    auto reading = storage->read(cookieEntryKey(intentId));
    const std::optional<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    const DecodedCookieEntry decoded = decodeCookieEntry(*text, cookieVaultNowMs(*m_clock));
    if (decoded.unreadable) {
        appLogger().warning(QStringLiteral("Browser cookie secure storage read failed"));
        co_return std::nullopt;
    }
    const std::optional<BrowserSessionCredentials> credentials = decoded.credentials;
    if (!credentials) {
        auto removing = remove(intentId);
        co_await std::move(removing);
    }
    co_return credentials;
}

QCoro::Task<bool> BrowserSessionCookieVault::removeStep(QString intentId) {
    auto self = shared_from_this();
    const auto storage = m_storage;
    try {
        co_await storage->remove(cookieEntryKey(intentId));
        auto reading = storage->read(indexKey);
        BrowserVaultIndex index = readCookieIndex(co_await std::move(reading));
        index.erase(intentId);
        co_await storage->writeVerified(indexKey, index.text());
    } catch (...) {
        appLogger().debug(QStringLiteral("Browser cookie secure storage delete failed"));
    }
    co_return true;
}

QCoro::Task<bool> BrowserSessionCookieVault::resetStep(QString intentId) {
    auto self = shared_from_this();
    auto deleting = deleteEntryForVaultReset(m_storage, {cookieEntryKey(intentId), indexKey, intentId, &readCookieIndex});
    const bool gone = co_await std::move(deleting);
    if (!gone)
        appLogger().warning(QStringLiteral("Browser cookie reset cleanup failed"));
    co_return gone;
}

QCoro::Task<bool> BrowserSessionCookieVault::deleteForVaultReset(QString intentId) {
    if (!isBrowserIntentId(intentId))
        co_return false;
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self, intentId] { return self->resetStep(intentId); };
    auto resetting = cookieVaultChain().run<bool>(std::move(step));
    co_return co_await std::move(resetting);
}

QCoro::Task<> BrowserSessionCookieVault::remove(QString intentId) {
    if (!isBrowserIntentId(intentId))
        co_return;
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self, intentId] { return self->removeStep(intentId); };
    auto removing = cookieVaultChain().run<bool>(std::move(step));
    co_await std::move(removing);
}

QCoro::Task<bool> BrowserSessionCookieVault::purgeStep() {
    auto self = shared_from_this();
    const auto storage = m_storage;
    try {
        auto reading = storage->read(indexKey);
        BrowserVaultIndex index = readCookieIndex(co_await std::move(reading));
        auto purging = purgeIndex(index, cookieVaultNowMs(*m_clock));
        co_await std::move(purging);
        co_await storage->writeVerified(indexKey, index.text());
    } catch (...) {
        appLogger().debug(QStringLiteral("Browser cookie secure storage purge failed"));
    }
    co_return true;
}

QCoro::Task<> BrowserSessionCookieVault::purgeExpired() {
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self] { return self->purgeStep(); };
    auto purging = cookieVaultChain().run<bool>(std::move(step));
    co_await std::move(purging);
}

} // namespace korvel::browser
