/*
 * Decides for each request whether it passes, is blocked or is sent to https, and notes media and
 * stream requests on the way. The rules in decide() run in a fixed order and the first that
 * answers ends it, so a blocked or redirected request is never recorded. Recorded media is held
 * per page, in a map with a separate list of page keys in order of arrival; the two must change
 * together.
 */
#include "features/browser/domain/browser_request_rules.h"

namespace korvel {

namespace {

// Addresses that differ only in their fragment share one list of media.
QString pageKey(const QUrl& page) {
    return page.adjusted(QUrl::RemoveFragment).toString();
}

// The host or a domain it belongs to is in the set: a few hash lookups.
bool hostOrParentIn(const QSet<QString>& hosts, const QString& host) {
    // Tries the host, then drops one label at a time: "a.ads.test" is looked up as "a.ads.test",
    // "ads.test" and "test".
    QStringView rest(host);
    while (!rest.isEmpty()) {
        if (hosts.contains(rest.toString()))
            return true;
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0)
            break;
        rest = rest.mid(dot + 1);
    }
    return false;
}

} // namespace

// The parameter is moved into m_signIn first, so the domains must be read from the member. That
// works because m_signIn is declared before m_streams.
BrowserRequestRules::BrowserRequestRules(SignInPages signIn, QObject* parent)
    : QObject(parent)
    , m_signIn(std::move(signIn))
    , m_streams(m_signIn.domains()) {
    // Most requests are for no sign-in site: a host lookup settles them
    // before the sign-in pages' patterns are matched.
    const SiteDomains& d = m_signIn.domains();
    for (const QString& host :
         {d.youtube, d.googleAccounts, d.instagram, d.facebook, QStringLiteral("m.") + d.facebook, d.tiktok,
          d.reddit, d.pinterest, d.twitter, d.x, d.douyin}) {
        // An empty Facebook domain leaves just "m.", which is no host.
        if (!host.isEmpty() && host != u"m.")
            m_signInHosts.insert(host.toLower());
    }
}

bool BrowserRequestRules::looksLikeMedia(const QUrl& url, bool* manifest) {
    const QString path = url.path().toLower();
    const bool isManifest = path.endsWith(u".m3u8") || path.endsWith(u".mpd");
    if (manifest)
        *manifest = isManifest;
    return isManifest || path.endsWith(u".mp4") || path.endsWith(u".webm") || path.endsWith(u".m4a") ||
           path.endsWith(u".mp3");
}

bool BrowserRequestRules::isSignInPage(const QUrl& url) const {
    if (url.isEmpty() || !hostOrParentIn(m_signInHosts, url.host().toLower()))
        return false;
    const QString text = url.toString();
    for (const char* platform :
         {"youtube", "instagram", "facebook", "tiktok", "reddit", "pinterest", "x", "douyin"}) {
        if (m_signIn.isLoginPage(QString::fromLatin1(platform), text))
            return true;
    }
    return false;
}

WebRequestDecision BrowserRequestRules::decide(const WebRequestFacts& request) {
    using Kind = WebRequestFacts::Kind;
    const bool mainFrame = request.kind == Kind::mainFrame;
    // A main-frame request is judged by its own address, any other by the page that made it. This
    // comes first so that no later rule touches a sign-in page.
    if (isSignInPage(mainFrame ? request.url : request.firstParty))
        return {};
    const QString host = request.url.host().toLower();
    if (m_adBlock && !mainFrame && !m_adHosts.isEmpty() && hostOrParentIn(m_adHosts, host))
        return {WebRequestDecision::Action::block, {}};
    if (mainFrame && m_https && request.url.scheme() == u"http" && !m_insecureAllowed.contains(host)) {
        QUrl secure = request.url;
        secure.setScheme(QStringLiteral("https"));
        if (secure.port() == 80)
            secure.setPort(-1);
        return {WebRequestDecision::Action::redirect, secure};
    }
    if (!mainFrame)
        m_streams.record(request.url, request.firstParty);
    bool manifest = false;
    if (m_sniffing && !mainFrame && (looksLikeMedia(request.url, &manifest) || request.kind == Kind::media))
        record(request, manifest);
    return {};
}

void BrowserRequestRules::record(const WebRequestFacts& request, bool manifest) {
    if (request.firstParty.isEmpty())
        return;
    const QString key = pageKey(request.firstParty);
    auto it = m_media.find(key);
    // A 65th page pushes out the page recorded first, even if it has had media since, because the
    // order list isn't touched for known pages.
    if (it == m_media.end()) {
        if (m_pageOrder.size() >= maxPages)
            m_media.remove(m_pageOrder.takeFirst());
        m_pageOrder.append(key);
        it = m_media.insert(key, {});
    }
    // A media element asks for its file again for every range it plays.
    for (const BrowserMediaRecord& known : *it) {
        if (known.url == request.url)
            return;
    }
    if (it->size() >= maxRecordsPerPage)
        return;
    it->append({request.url, request.firstParty, request.method, manifest});
    Q_EMIT mediaRecorded(request.firstParty);
}

QList<BrowserMediaRecord> BrowserRequestRules::mediaFor(const QUrl& page) const {
    return m_media.value(pageKey(page));
}

void BrowserRequestRules::forgetMedia(const QUrl& page) {
    const QString key = pageKey(page);
    m_media.remove(key);
    // A key left behind here would count towards maxPages and later evict nothing.
    m_pageOrder.removeAll(key);
}

} // namespace korvel
