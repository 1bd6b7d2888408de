#include "features/browser/data/browser_direct_request_vault.h"

#include "core/logging/app_logger.h"
#include "core/services/secret_storage/credential_store.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/web_origin.h"
#include "features/browser/data/browser_header_json.h"
#include "features/browser/data/browser_mutation_chain.h"
#include "features/browser/data/browser_vault_index.h"

#include <QStringList>
#include <algorithm>
#include <functional>

namespace korvel::browser {

using namespace BrowserCredentialSanitizers;

namespace {

constexpr qsizetype kMaxUrlLength = 16'384;
constexpr qsizetype kMaxCookieBytes = 131'072;
constexpr qsizetype kMaxBodyBase64Length = 1'398'104;
constexpr qsizetype kMaxBodyBytes = 1'048'576;
constexpr qint64 kFutureSlackMs = 300'000;
constexpr qint64 kLifetimeMs = 86'400'000;
// Beyond this a millisecond count is no date.
constexpr qint64 kMaxRepresentableMs = 8'640'000'000'000'000;
const QString netscapeHeader = QStringLiteral("# Netscape HTTP Cookie File\n");

// One chain for every instance in the process.
BrowserMutationChain& directRequestChain() {
    static auto* chain = new BrowserMutationChain();
    return *chain;
}

template <class T>
QCoro::Task<T> queued(std::function<QCoro::Task<T>()> step) {
    return directRequestChain().run<T>(std::move(step));
}

qint64 epochMs(Instant at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

QString entryKey(qint64 id) {
    return BrowserDirectRequestVault::keyPrefix + QString::number(id);
}

std::optional<QString> safeUrl(const QString& text) {
    if (text.size() > kMaxUrlLength)
        return std::nullopt;
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!isWebUrl(url) || url.hasFragment())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

bool hasControlLineCharacter(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// The rules a context must keep whether it is being stored or read back.
bool isCoherent(const HeaderMap& headers, const HeaderScopes& scopes, const QString& safe, const QString& method,
                const std::optional<QString>& body, bool hasCookies, bool originScoped) {
    if (!scopes.isEmpty()) {
        const QUrl url(safe);
        if (!scopes.contains(webOrigin(url)) && !scopes.contains(safe))
            return false;
    }
    if (method != QLatin1String("GET") && method != QLatin1String("POST"))
        return false;
    if (originScoped && headers.isEmpty() && scopes.isEmpty())
        return false;
    if (method == QLatin1String("POST"))
        return scopes.isEmpty() && body.has_value();
    return !body && (!headers.isEmpty() || !scopes.isEmpty() || hasCookies);
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(toStdString(*text)) : Json(nullptr);
}

BrowserVaultIndex readDirectIndex(const std::optional<QString>& text) {
    return BrowserVaultIndex::parse(text, BrowserDirectRequestVault::kMaxEntries, [](const QString& key) {
        bool ok = false;
        return key.toLongLong(&ok) >= 1 && ok;
    });
}

QString indexKeyOf(qint64 id) {
    return QString::number(id);
}

} // namespace

struct BrowserDirectRequestVault::Stored {
    QString text;
    bool inMemory = false;
};

HeaderMap BrowserDirectRequestContext::headersForUrl(const QUrl& url) const {
    HeaderMap merged = headers;
    const HeaderMap scoped = requestHeadersForUrl(requestHeaderScopes, url);
    for (auto it = scoped.cbegin(); it != scoped.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

BrowserDirectRequestVault::BrowserDirectRequestVault(std::shared_ptr<CredentialStore> storage,
                                                     std::shared_ptr<const Clock> clock)
    : m_storage(std::move(storage))
    , m_clock(std::move(clock)) {}

std::optional<QString> BrowserDirectRequestVault::sanitizeCookieHeader(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || hasControlLineCharacter(trimmed) || trimmed.toUtf8().size() > kMaxCookieBytes)
        return std::nullopt;
    return trimmed;
}

std::optional<QString> BrowserDirectRequestVault::sanitizeNetscapeCookies(const std::optional<QString>& text) {
    if (!text || !text->startsWith(netscapeHeader) || text->contains(QChar(0)) ||
        text->toUtf8().size() > kMaxCookieBytes)
        return std::nullopt;
    return text;
}

std::optional<QString> BrowserDirectRequestVault::sanitizePostBodyBase64(const std::optional<QString>& text) {
    if (!text || text->size() > kMaxBodyBase64Length)
        return std::nullopt;
    const QByteArray encoded = text->toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Only the one standard spelling of the bytes is taken, so what is
    // stored is exactly what the engine sends.
    if (!decoded || decoded.decoded.size() > kMaxBodyBytes || decoded.decoded.toBase64() != encoded ||
        QString::fromLatin1(encoded) != *text)
        return std::nullopt;
    return text;
}

std::optional<QString> BrowserDirectRequestVault::cookieHeaderForUrl(const std::optional<QString>& netscapeCookies,
                                                                     const QUrl& url, Instant now) {
    if (!sanitizeNetscapeCookies(netscapeCookies) || !isWebUrl(url))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    const qint64 nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    struct Applying {
        QString pair;
        qsizetype pathLength;
        qsizetype position;
    };
    QList<Applying> applying;
    const QStringList lines = netscapeCookies->split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#HttpOnly_")))
            line = line.mid(10);
        else if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 7)
            continue;
        QString domain = fields[0].toLower();
        while (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        const bool domainMatches =
            domain == host || (fields[1] == QLatin1String("TRUE") && host.endsWith(QLatin1Char('.') + domain));
        const QString& cookiePath = fields[2];
        const bool pathMatches =
            path == cookiePath ||
            (path.startsWith(cookiePath) &&
             (cookiePath.endsWith(QLatin1Char('/')) || path.at(cookiePath.size()) == QLatin1Char('/')));
        const bool secureMatches = fields[3] != QLatin1String("TRUE") || url.scheme() == QLatin1String("https");
        bool parsed = false;
        qint64 expiry = fields[4].toLongLong(&parsed);
        if (!parsed)
            expiry = -1;
        if (domainMatches && pathMatches && secureMatches && (expiry == 0 || expiry > nowSeconds))
            applying.append({fields[5] + QLatin1Char('=') + fields[6], cookiePath.size(), i});
    }
    if (applying.isEmpty())
        return std::nullopt;
    std::stable_sort(applying.begin(), applying.end(),
                     [](const Applying& a, const Applying& b) { return a.pathLength > b.pathLength; });
    QStringList pairs;
    for (const Applying& cookie : applying)
        pairs << cookie.pair;
    return pairs.join(QStringLiteral("; "));
}

QCoro::Task<bool> BrowserDirectRequestVault::write(BrowserDirectRequest request) {
    auto self = shared_from_this();
    const std::optional<QString> safe = safeUrl(request.url);
    if (request.downloadId < 1 || !safe)
        co_return false;
    const HeaderMap headers = sanitizeSensitiveHeaders(request.headers);
    const HeaderScopes scopes = sanitizeRequestHeaderScopes(request.requestHeaderScopes);
    const std::optional<QString> cookies = sanitizeCookieHeader(request.cookiesString);
    const std::optional<QString> netscape = sanitizeNetscapeCookies(request.netscapeCookies);
    const QString method = request.requestMethod.trimmed().toUpper();
    const std::optional<QString> body = sanitizePostBodyBase64(request.bodyBase64);
    if (headers.size() != request.headers.size() || scopes.size() != request.requestHeaderScopes.size() ||
        (request.cookiesString && !cookies) || (request.netscapeCookies && !netscape))
        co_return false;
    // A body that did not survive counts as given for a GET and as missing for a POST.
    if (method == QLatin1String("GET") && request.bodyBase64)
        co_return false;
    const bool originScoped = request.originScopedHeaders || !scopes.isEmpty();
    const bool hasCookies = cookies || netscape;
    if (method == QLatin1String("GET") && headers.isEmpty() && scopes.isEmpty() && !hasCookies &&
        !request.originScopedHeaders)
        co_return true;
    if (!isCoherent(headers, scopes, *safe, method, body, hasCookies, request.originScopedHeaders))
        co_return false;
    const qint64 createdAt = epochMs(m_clock->now());
    Json entry = Json::object();
    entry["createdAt"] = createdAt;
    entry["url"] = toStdString(*safe);
    entry["headers"] = headersToJson(headers);
    entry["requestHeaderScopes"] = scopesToJson(scopes);
    entry["cookies"] = textOrNull(cookies);
    entry["netscapeCookies"] = textOrNull(netscape);
    entry["method"] = toStdString(method);
    entry["bodyBase64"] = textOrNull(body);
    entry["originScopedHeaders"] = originScoped;
    const QString text = toQString(entry.dump());
    if (text.toUtf8().size() > kMaxEntryBytes)
        co_return false;
    const qint64 id = request.downloadId;
    std::function<QCoro::Task<bool>()> step = [self, id, text, createdAt] { return self->writeStep(id, text, createdAt); };
    auto storing = queued<bool>(std::move(step));
    const bool stored = co_await std::move(storing);
    if (stored)
        co_return true;
    if (!request.allowEphemeralFallback) {
        appLogger().warning(QStringLiteral("Browser direct request secure storage unavailable"));
        co_return false;
    }
    keepInMemory(id, text);
    appLogger().warning(QStringLiteral("Browser direct request using process-memory fallback"));
    co_return true;
}

QCoro::Task<> BrowserDirectRequestVault::purgeIndex(BrowserVaultIndex& index, qint64 nowMs) {
    return dropEntriesWrittenBefore(index, m_storage, keyPrefix, nowMs - kLifetimeMs);
}

QCoro::Task<bool> BrowserDirectRequestVault::writeStep(qint64 id, QString entry, qint64 createdAtMs) {
    auto self = shared_from_this();
    const auto storage = m_storage;
    bool entryWritten = false;
    bool failed = false;
    try {
        auto reading = storage->read(indexKey);
        BrowserVaultIndex index = readDirectIndex(co_await std::move(reading));
        auto purging = purgeIndex(index, createdAtMs);
        co_await std::move(purging);
        if (!index.contains(indexKeyOf(id))) {
            while (index.size() >= kMaxEntries) {
                const QString evicted = *index.oldest();
                co_await storage->remove(keyPrefix + evicted);
                index.erase(evicted);
            }
        }
        co_await storage->writeVerified(entryKey(id), entry);
        entryWritten = true;
        index.set(indexKeyOf(id), createdAtMs);
        co_await storage->writeVerified(indexKey, index.text());
    } catch (...) {
        failed = true;
    }
    if (!failed)
        co_return true;
    if (entryWritten)
        co_await storage->remove(entryKey(id));
    co_return false;
}

void BrowserDirectRequestVault::keepInMemory(qint64 id, QString entry) {
    forget(id);
    while (m_memory.size() >= kMaxEntries)
        m_memory.removeFirst();
    m_memory.append({id, std::move(entry)});
}

QCoro::Task<std::optional<BrowserDirectRequestVault::Stored>> BrowserDirectRequestVault::entryText(qint64 id) {
    for (const auto& [kept, text] : m_memory) {
        if (kept == id)
            co_return Stored{text, true};
    }
    const auto storage = m_storage;
    auto reading = storage->read(entryKey(id));
    const std::optional<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    co_return Stored{*text, false};
}

std::optional<BrowserDirectRequestContext> BrowserDirectRequestVault::decode(const QString& text,
                                                                             const QString& safe) const {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxEntryBytes)
        return std::nullopt;
    const Json entry = parseJsonLenient(bytes);
    if (!entry.is_object())
        return std::nullopt;
    static const QStringList known = {
        QStringLiteral("createdAt"), QStringLiteral("url"),    QStringLiteral("headers"),
        QStringLiteral("requestHeaderScopes"), QStringLiteral("cookies"), QStringLiteral("netscapeCookies"),
        QStringLiteral("method"),    QStringLiteral("bodyBase64"), QStringLiteral("originScopedHeaders")};
    for (const auto& [key, value] : entry.items()) {
        if (!known.contains(toQString(key)))
            return std::nullopt;
    }
    const auto created = entry.find("createdAt");
    const auto url = entry.find("url");
    if (created == entry.end() || !created->is_number_integer() || url == entry.end() || !url->is_string())
        return std::nullopt;
    const qint64 createdAt = created->get<qint64>();
    const qint64 now = epochMs(m_clock->now());
    if (createdAt > kMaxRepresentableMs || createdAt < -kMaxRepresentableMs || createdAt > now + kFutureSlackMs ||
        now - createdAt > kLifetimeMs)
        return std::nullopt;
    if (safeUrl(jsonString(*url)) != safe)
        return std::nullopt;
    const auto headers = entry.contains("headers") ? headerEntriesFromJson(entry["headers"]) : std::nullopt;
    if (!headers)
        return std::nullopt;
    BrowserDirectRequestContext context;
    context.headers = sanitizeSensitiveHeaders(*headers);
    if (context.headers.size() != headers->size())
        return std::nullopt;
    const auto scopes = entry.find("requestHeaderScopes");
    ScopeEntries scopeEntries;
    if (scopes != entry.end() && !scopes->is_null()) {
        const auto read = scopeEntriesFromJson(*scopes);
        if (!read)
            return std::nullopt;
        scopeEntries = *read;
    }
    context.requestHeaderScopes = sanitizeRequestHeaderScopes(scopeEntries);
    if (context.requestHeaderScopes.size() != scopeEntries.size())
        return std::nullopt;
    // Optional text members: absent or null is none; another type spoils the entry.
    std::optional<QString> cookies;
    std::optional<QString> netscape;
    std::optional<QString> method;
    std::optional<QString> body;
    try {
        cookies = JsonFields::optionalText(entry, "cookies");
        netscape = JsonFields::optionalText(entry, "netscapeCookies");
        method = JsonFields::optionalText(entry, "method");
        body = JsonFields::optionalText(entry, "bodyBase64");
    } catch (const JsonFieldTypeError&) {
        return std::nullopt;
    }
    context.cookies = sanitizeCookieHeader(cookies);
    context.netscapeCookies = sanitizeNetscapeCookies(netscape);
    if ((cookies && !context.cookies) || (netscape && !context.netscapeCookies))
        return std::nullopt;
    context.method = method.value_or(QStringLiteral("GET"));
    context.bodyBase64 = sanitizePostBodyBase64(body);
    if (context.method == QLatin1String("GET") && body)
        return std::nullopt;
    const auto originScoped = entry.find("originScopedHeaders");
    if (originScoped != entry.end() && !originScoped->is_null()) {
        if (!originScoped->is_boolean())
            return std::nullopt;
        context.originScopedHeaders = originScoped->get<bool>();
    }
    if (!isCoherent(context.headers, context.requestHeaderScopes, safe, context.method, context.bodyBase64,
                    context.cookies || context.netscapeCookies, context.originScopedHeaders))
        return std::nullopt;
    return context;
}

QCoro::Task<std::optional<BrowserDirectRequestContext>> BrowserDirectRequestVault::read(qint64 downloadId,
                                                                                        QString url) {
    auto self = shared_from_this();
    const std::optional<QString> safe = safeUrl(url);
    if (downloadId < 1 || !safe)
        co_return std::nullopt;
    auto reading = entryText(downloadId);
    const std::optional<Stored> stored = co_await std::move(reading);
    if (!stored)
        co_return std::nullopt;
    std::optional<BrowserDirectRequestContext> context = decode(stored->text, *safe);
    if (!context) {
        auto removing = remove(downloadId);
        co_await std::move(removing);
    }
    co_return context;
}

QCoro::Task<> BrowserDirectRequestVault::dropFromIndex(qint64 id) {
    const auto storage = m_storage;
    co_await storage->remove(entryKey(id));
    auto reading = storage->read(indexKey);
    BrowserVaultIndex index = readDirectIndex(co_await std::move(reading));
    if (index.erase(indexKeyOf(id)))
        co_await storage->writeVerified(indexKey, index.text());
}

void BrowserDirectRequestVault::forget(qint64 id) {
    m_memory.removeIf([id](const auto& kept) { return kept.first == id; });
}

QCoro::Task<bool> BrowserDirectRequestVault::removeStep(qint64 id) {
    auto self = shared_from_this();
    forget(id);
    try {
        auto dropping = dropFromIndex(id);
        co_await std::move(dropping);
    } catch (...) {
        appLogger().debug(QStringLiteral("Browser direct request secure storage delete failed"));
    }
    co_return true;
}

QCoro::Task<bool> BrowserDirectRequestVault::resetStep(qint64 id) {
    auto self = shared_from_this();
    forget(id);
    auto deleting = deleteEntryForVaultReset(m_storage, {entryKey(id), indexKey, indexKeyOf(id), &readDirectIndex});
    const bool gone = co_await std::move(deleting);
    if (!gone)
        appLogger().warning(QStringLiteral("Browser direct request reset cleanup failed"));
    co_return gone;
}

QCoro::Task<std::optional<BrowserDirectRequestContext>> BrowserDirectRequestVault::consumeStep(qint64 id,
                                                                                               QString safe) {
    auto self = shared_from_this();
    std::optional<BrowserDirectRequestContext> context;
    bool failed = false;
    try {
        auto reading = entryText(id);
        const std::optional<Stored> stored = co_await std::move(reading);
        if (stored) {
            context = decode(stored->text, safe);
            // The body leaves the vault before it is handed out; a body whose
            // removal fails is not handed out at all.
            if (!context || context->isOneShotPost()) {
                forget(id);
                if (!stored->inMemory) {
                    auto dropping = dropFromIndex(id);
                    co_await std::move(dropping);
                }
            }
        }
    } catch (...) {
        failed = true;
    }
    if (failed) {
        appLogger().warning(QStringLiteral("Browser one-shot request secure storage consume failed"));
        co_return std::nullopt;
    }
    if (context && context->isOneShotPost())
        co_return context;
    co_return std::nullopt;
}

QCoro::Task<std::optional<BrowserDirectRequestContext>>
BrowserDirectRequestVault::consumeOneShotPost(qint64 downloadId, QString url) {
    auto self = shared_from_this();
    const std::optional<QString> safe = safeUrl(url);
    if (downloadId < 1 || !safe)
        co_return std::nullopt;
    const QString expected = *safe;
    // Read and removal are one step of the chain, so two consumers of one
    // POST get it at most once between them.
    std::function<QCoro::Task<std::optional<BrowserDirectRequestContext>>()> step = [self, downloadId, expected] {
        return self->consumeStep(downloadId, expected);
    };
    auto consuming = queued<std::optional<BrowserDirectRequestContext>>(std::move(step));
    co_return co_await std::move(consuming);
}

QCoro::Task<> BrowserDirectRequestVault::remove(qint64 downloadId) {
    if (downloadId < 1)
        co_return;
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self, downloadId] { return self->removeStep(downloadId); };
    auto removing = queued<bool>(std::move(step));
    co_await std::move(removing);
}

QCoro::Task<bool> BrowserDirectRequestVault::deleteForVaultReset(qint64 downloadId) {
    if (downloadId < 1)
        co_return false;
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self, downloadId] { return self->resetStep(downloadId); };
    auto resetting = queued<bool>(std::move(step));
    co_return co_await std::move(resetting);
}

QCoro::Task<bool> BrowserDirectRequestVault::purgeStep() {
    auto self = shared_from_this();
    const qint64 nowMs = epochMs(m_clock->now());
    m_memory.removeIf([nowMs](const auto& kept) {
        const Json entry = parseJsonLenient(kept.second.toUtf8());
        if (!entry.is_object())
            return true;
        const auto createdAt = entry.find("createdAt");
        return createdAt == entry.end() || !createdAt->is_number_integer() ||
               createdAt->get<qint64>() + kLifetimeMs < nowMs;
    });
    const auto storage = m_storage;
    try {
        auto reading = storage->read(indexKey);
        BrowserVaultIndex index = readDirectIndex(co_await std::move(reading));
        auto purging = purgeIndex(index, nowMs);
        co_await std::move(purging);
        co_await storage->writeVerified(indexKey, index.text());
    } catch (...) {
        appLogger().debug(QStringLiteral("Browser direct request secure storage purge failed"));
    }
    co_return true;
}

QCoro::Task<> BrowserDirectRequestVault::purgeExpired() {
    auto self = shared_from_this();
    std::function<QCoro::Task<bool>()> step = [self] { return self->purgeStep(); };
    auto purging = queued<bool>(std::move(step));
    co_await std::move(purging);
}

} // namespace korvel::browser
