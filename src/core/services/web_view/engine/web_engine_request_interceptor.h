#pragma once

#include <QWebEngineUrlRequestInterceptor>
#include <memory>

namespace korvel {

class WebRequestPolicy;

// The profile's one interceptor: hands each request to the policy set on
// the environment and carries out its answer.
class WebEngineRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setPolicy(std::shared_ptr<WebRequestPolicy> policy) { m_policy = std::move(policy); }
    const std::shared_ptr<WebRequestPolicy>& policy() const { return m_policy; }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::shared_ptr<WebRequestPolicy> m_policy;
};

} // namespace korvel
