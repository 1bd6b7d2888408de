#include "features/settings/data/proxy_credentials.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/json.h"
#include "features/settings/data/secret_store.h"
#include "features/settings/domain/proxy_url.h"

namespace korvel {

ProxyCredentials::ProxyCredentials(std::shared_ptr<SecretStore> secrets)
    : m_secrets(std::move(secrets)) {}

QCoro::Task<> ProxyCredentials::load() {
    const Lifetime life(this);
    const std::optional<QString> text = co_await m_secrets->read(secretKey);
    if (!life)
        co_return;
    m_passwords.clear();
    if (!text || text->isEmpty())
        co_return;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object()) {
        appLogger().warning(
            QStringLiteral("Stored proxy passwords are unreadable; proxies will ask without them"));
        co_return;
    }
    for (const auto& [url, password] : json.items())
        if (password.is_string())
            m_passwords.insert(toQString(url), jsonString(password));
}

QString ProxyCredentials::complete(const QString& urlWithoutPassword) const {
    if (splitProxyPassword(urlWithoutPassword).password)
        return urlWithoutPassword;
    const auto it = m_passwords.constFind(urlWithoutPassword);
    return it == m_passwords.constEnd() ? urlWithoutPassword : withProxyPassword(urlWithoutPassword, *it);
}

QCoro::Task<> ProxyCredentials::remember(QStringList urls) {
    QHash<QString, QString> next = m_passwords;
    for (const QString& url : urls) {
        const ProxyPasswordSplit split = splitProxyPassword(url);
        if (split.password)
            next.insert(split.withoutPassword, *split.password);
    }
    if (next != m_passwords)
        co_await store(std::move(next));
}

QCoro::Task<> ProxyCredentials::keepOnly(QStringList urlsWithoutPassword) {
    QHash<QString, QString> next;
    for (const QString& url : urlsWithoutPassword)
        if (m_passwords.contains(url))
            next.insert(url, m_passwords.value(url));
    if (next == m_passwords)
        co_return;
    try {
        co_await store(std::move(next));
    } catch (...) {
        appLogger().warning(QStringLiteral("Could not forget unused proxy passwords: ") +
                            errorText(std::current_exception()));
    }
}

QCoro::Task<> ProxyCredentials::store(QHash<QString, QString> passwords) {
    const Lifetime life(this);
    if (passwords.isEmpty()) {
        co_await m_secrets->deleteVerified(secretKey);
    } else {
        Json json = Json::object();
        QStringList urls = passwords.keys();
        urls.sort();
        for (const QString& url : urls)
            json[toStdString(url)] = toStdString(passwords.value(url));
        co_await m_secrets->writeVerified(secretKey, toQString(json.dump()));
    }
    if (life)
        m_passwords = std::move(passwords);
}

} // namespace korvel
