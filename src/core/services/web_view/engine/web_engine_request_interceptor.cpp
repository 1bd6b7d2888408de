/*
 * Works on each request in two independent steps: first it sets the page's own user agent, if
 * there is one, then it asks the policy and applies the answer. A request can therefore get its
 * header even when no policy is set.
 */
#include "core/services/web_view/engine/web_engine_request_interceptor.h"

#include "core/services/web_view/web_request_policy.h"

namespace korvel {

namespace {

// Resource types without a case of their own, such as fonts or workers, reach the policy as other.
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

// Storing and looking up must both go through this key: "/a?x=1#top" and "/a?x=1" are one page,
// while a different query is another page.
QUrl pageKey(const QUrl& page) {
    return page.adjusted(QUrl::RemoveFragment);
}

} // namespace

void WebEngineRequestInterceptor::setPageUserAgent(const QUrl& page, const QByteArray& agent) {
    if (agent.isEmpty())
        m_pageAgents.remove(pageKey(page));
    else
        m_pageAgents.insert(pageKey(page), agent);
}

void WebEngineRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!m_pageAgents.isEmpty()) {
        // A page's own load has no first party yet, or itself.
        const bool ownLoad = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        // The match is on the whole address, so a page that loads another address needs an entry
        // for that one too.
        const auto agent = m_pageAgents.constFind(pageKey(ownLoad ? info.requestUrl() : info.firstPartyUrl()));
        if (agent != m_pageAgents.cend())
            info.setHttpHeader("User-Agent", *agent);
    }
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
