#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

namespace korvel {

class WebRequestPolicy;

// The profile's one interceptor: hands each request to the policy set on
// the environment and carries out its answer, and gives the pages that
// have a user agent of their own that agent: a page's own load and every
// request made for it.
class WebEngineRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setPolicy(std::shared_ptr<WebRequestPolicy> policy) { m_policy = std::move(policy); }
    const std::shared_ptr<WebRequestPolicy>& policy() const { return m_policy; }
    // An empty agent takes the page's own away.
    void setPageUserAgent(const QUrl& page, const QByteArray& agent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::shared_ptr<WebRequestPolicy> m_policy;
    // By the page's address without its fragment.
    QHash<QUrl, QByteArray> m_pageAgents;
};

} // namespace korvel
