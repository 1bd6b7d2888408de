#pragma once

#include <QHash>
#include <QStringList>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class SecretStore;

// Keeps the passwords of the proxy settings in the secret store, so the
// preference store only ever holds proxy URLs without them. The passwords
// are one secret: a JSON object from the URL without its password to the
// password, held in memory after load() for synchronous reads. Always
// owned by a shared_ptr: its tasks stop once it is gone.
class ProxyCredentials final : public std::enable_shared_from_this<ProxyCredentials> {
public:
    static inline const QString secretKey = QStringLiteral("settings_proxy_credentials");

    explicit ProxyCredentials(std::shared_ptr<SecretStore> secrets);

    QCoro::Task<> load();
    // The URL with its remembered password put back.
    QString complete(const QString& urlWithoutPassword) const;
    // Remembers the passwords of the URLs that carry one, before the URLs
    // are stored without them; an error of the secret store reaches the caller.
    QCoro::Task<> remember(QStringList urls);
    // Forgets passwords of URLs no longer stored; errors are only logged.
    QCoro::Task<> keepOnly(QStringList urlsWithoutPassword);

private:
    QCoro::Task<> store(QHash<QString, QString> passwords);

    std::shared_ptr<SecretStore> m_secrets;
    QHash<QString, QString> m_passwords;
};

} // namespace korvel
