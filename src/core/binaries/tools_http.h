#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkRequest;

namespace korvel {

// The HTTP client of tool downloads and the catalog: the shared network
// access, the application proxy of the moment and the product's user agent.
struct ToolsHttp {
    QNetworkAccessManager* network = nullptr;
    // The proxy to use for the next request; none means the system default.
    std::function<std::optional<QNetworkProxy>()> proxy;
    QString userAgent;
    // Replaces the default TLS settings (trusted authorities) when set.
    std::optional<QSslConfiguration> tls;

    QNetworkRequest request(const QUrl& url) const;
    // Applies the proxy of the moment before a request is sent.
    void applyProxy() const;
};

// A failed request. `kind` says how the caller may retry it.
class ToolHttpError final : public std::runtime_error {
public:
    enum class Kind { timeout, tls, network, client };
    ToolHttpError(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

// Maps a network reply error to a failure kind and a text that keeps the
// words the error classifiers look for.
ToolHttpError toolHttpErrorFor(int networkError, const QString& errorString);

} // namespace korvel
