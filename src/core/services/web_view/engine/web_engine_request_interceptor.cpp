#include "core/services/web_view/engine/web_engine_request_interceptor.h"

#include "core/services/web_view/web_request_policy.h"

namespace korvel {

namespace {

WebRequestFacts::Kind kindOf(QWebEngineUrlRequestInfo::ResourceType type) {
    using T = QWebEngineUrlRequestInfo;
    using K = WebRequestFacts::Kind;
    switch (type) {
    case T::ResourceTypeMainFrame:
        return K::mainFrame;
    case T::ResourceTypeSubFrame:
        return K::subFrame;
    case T::ResourceTypeMedia:
        return K::media;
    case T::ResourceTypeScript:
        return K::script;
    case T::ResourceTypeImage:
        return K::image;
    case T::ResourceTypeStylesheet:
        return K::stylesheet;
    case T::ResourceTypeXhr:
        return K::xhr;
    default:
        return K::other;
    }
}

} // namespace

void WebEngineRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!m_policy)
        return;
    const WebRequestDecision decision = m_policy->decide(
        {info.requestUrl(), info.firstPartyUrl(), info.requestMethod(), kindOf(info.resourceType())});
    switch (decision.action) {
    case WebRequestDecision::Action::block:
        info.block(true);
        break;
    case WebRequestDecision::Action::redirect:
        info.redirect(decision.target);
        break;
    case WebRequestDecision::Action::pass:
        break;
    }
}

} // namespace korvel
