#include "features/extraction/data/tiktok/tikwm_data_source.h"

#include "core/network/proxy_url.h"
#include "core/network/shared_http_client.h"
#include "features/extraction/data/tiktok/tikwm_post_exchange.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

namespace korvel {

namespace {

// A client of its own for one call through a proxy; the HTTP client refuses
// every scheme but http, and the client then goes at once.
std::unique_ptr<QNetworkAccessManager> createProxyClient(const QString& proxyUrl)
{
    auto client = std::make_unique<QNetworkAccessManager>();
    configureHttpClientProxy(*client, proxyUrl);
    return client;
}

} // namespace

TikwmDataSource::TikwmDataSource(Options options)
    : m_options(std::move(options))
    , m_endpoint(TikwmEndpoint::forHost(m_options.host))
{
    if (!m_options.timers)
        m_options.timers = std::make_shared<QtTimerSource>();
    if (!m_options.queue)
        m_options.queue = std::make_shared<TikwmRequestQueue>(std::make_shared<SystemClock>(), m_options.timers);
}

QCoro::Task<TikTokResolvedPost> TikwmDataSource::resolvePost(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    auto extracting = extractInfo(url, proxyUrl);
    const GalleryDlInfo info = co_await std::move(extracting);
    co_return TikwmAnswer::toResolvedPost(url, info);
}

QCoro::Task<GalleryDlInfo> TikwmDataSource::extractInfo(QString url, std::optional<QString> proxyUrl)
{
    auto self = shared_from_this();
    const QString proxy = proxyUrl.value_or(QString()).trimmed();
    if (proxy.isEmpty()) {
        QNetworkAccessManager* shared =
            m_options.sharedClient ? m_options.sharedClient : &SharedHttpClient::instance();
        auto extracting = extractStandard(url, shared);
        co_return co_await std::move(extracting);
    }
    const std::unique_ptr<QNetworkAccessManager> client = createProxyClient(proxy);
    auto extracting = extractStandard(url, client.get());
    co_return co_await std::move(extracting);
}

QCoro::Task<GalleryDlInfo> TikwmDataSource::extractStandard(QString url, QNetworkAccessManager* client)
{
    auto self = shared_from_this();
    std::function<QCoro::Task<QByteArray>()> request = [self, url, client]() { return self->post(url, client); };
    auto queued = m_options.queue->run(std::move(request));
    const QByteArray body = co_await std::move(queued);
    co_return TikwmAnswer::parse(body, url, m_endpoint);
}

QCoro::Task<QByteArray> TikwmDataSource::post(QString url, QNetworkAccessManager* client)
{
    auto self = shared_from_this();
    QNetworkRequest request(m_endpoint.api);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json, text/javascript, */*; q=0.01");
    request.setRawHeader("Origin", m_endpoint.origin.toUtf8());
    request.setRawHeader("Referer", m_endpoint.rootUrl.toUtf8());
    request.setRawHeader("User-Agent", TikwmAnswer::kBrowserUserAgent);
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (!m_options.extraTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_options.extraTrusted);
        request.setSslConfiguration(tls);
    }
    TikwmPostExchange exchange(*client, *m_options.timers, {});
    auto sending = exchange.send(request, formBody(url));
    co_return co_await std::move(sending);
}

QByteArray TikwmDataSource::formBody(const QString& postUrl)
{
    const QList<QPair<QByteArray, QString>> fields{{"url", postUrl},   {"count", QStringLiteral("12")},
                                                   {"cursor", QStringLiteral("0")}, {"web", QStringLiteral("1")},
                                                   {"hd", QStringLiteral("1")}};
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(name + '=' + value.toUtf8().toPercentEncoding());
    return pairs.join('&');
}

} // namespace korvel
