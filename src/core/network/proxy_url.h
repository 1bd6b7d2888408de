#pragma once

#include "core/config/brand_config.h"
#include "core/utils/url/proxy_url_text.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

// Points every request of the client at an http proxy; nothing for a blank
// text. Throws FormatException("invalid_proxy_url") or
// UnsupportedOperationException("http_client_proxy_scheme_unsupported").
void configureHttpClientProxy(QNetworkAccessManager& client, const std::optional<QString>& proxyUrl);

// The proxy one user operation keeps from extraction to download.
struct ProxyRouteSnapshot {
    std::optional<QString> proxyUrl;
    bool operator==(const ProxyRouteSnapshot&) const = default;
};

// The proxy an operation that starts now goes through; none for a direct route.
class ProxySource {
public:
    virtual ~ProxySource() = default;
    virtual std::optional<QString> current() = 0;
};

ProxyRouteSnapshot captureProxyRoute(ProxySource& source);

// The proxy settings as they are when read.
class ProxySettings {
public:
    virtual ~ProxySettings() = default;
    virtual QStringList rotationList() const = 0;
    virtual std::optional<QString> proxyUrl() const = 0;
};

// Hands out the acceptable entries of the rotation list in turn.
class ProxyRotationService final {
public:
    explicit ProxyRotationService(const QStringList& proxies);
    const QStringList& proxies() const { return m_proxies; }
    std::optional<QString> nextProxy();

private:
    QStringList m_proxies;
    qsizetype m_next = 0;
};

// The proxy for the next operation: the rotation list when it has entries,
// else the single proxy URL setting. The rotation starts again from the
// first entry whenever the list changes.
class ProxySnapshotResolver final : public ProxySource {
public:
    explicit ProxySnapshotResolver(std::shared_ptr<const ProxySettings> settings);
    std::optional<QString> current() override;

private:
    std::shared_ptr<const ProxySettings> m_settings;
    QStringList m_rotationSource;
    std::optional<ProxyRotationService> m_rotation;
};

QStringList ytdlpGeoBypassArgs(const std::optional<QString>& country, bool enabled,
                               Brand brand = BrandConfig::current().brand());

} // namespace korvel
