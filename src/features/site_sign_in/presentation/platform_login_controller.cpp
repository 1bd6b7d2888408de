#include "features/site_sign_in/presentation/platform_login_controller.h"

#include "core/auth/site_session_markers.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/providers/async_value.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/video_platform.h"

#include <QMap>
#include <qcorosignal.h>
#include <algorithm>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto kCompletionDelay = std::chrono::milliseconds(700);
constexpr auto kPollInterval = std::chrono::milliseconds(500);
constexpr auto kPollingPeriod = std::chrono::seconds(30);
constexpr auto kSuccessPause = std::chrono::milliseconds(500);
// A page whose web process died never answers a script.
constexpr auto kScriptBudget = std::chrono::seconds(5);

enum LogLevelNumber { debugLevel, infoLevel, warningLevel, errorLevel };

// Cookies keyed by domain + ":" + name in first-seen order; a later cookie
// with a known key replaces the value in the first place.
class CookieMap final {
public:
    // True when the key was new.
    bool put(const NativeCookie& cookie, bool replace)
    {
        const QString key = cookie.domain + u':' + cookie.name;
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            if (replace)
                m_cookies[*found] = cookie;
            return false;
        }
        m_index.insert(key, m_cookies.size());
        m_cookies.append(cookie);
        return true;
    }
    const QList<NativeCookie>& cookies() const { return m_cookies; }

private:
    QList<NativeCookie> m_cookies;
    QHash<QString, qsizetype> m_index;
};

// Built outside the coroutines: GCC 12 miscompiles braced lists in them.
QString missingCookiesMessage(const QString& cookies, const QString& platform)
{
    return AppLocalizations::tr(u"platformLogin.missingCookies"_s, {},
                                {{u"cookies"_s, cookies}, {u"platform"_s, platform}});
}

} // namespace

class ScriptAnswer {
public:
    // Deleted later: it is still emitting when the waiting script read ends.
    std::shared_ptr<FlightSignal> signal{new FlightSignal, [](FlightSignal* s) { s->deleteLater(); }};
    QVariant value;
    bool answered = false;
};

PlatformLoginController::PlatformLoginController(QString platform, QUrl loginUrl, PlatformLoginServices services,
                                                 QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_loginUrl(std::move(loginUrl))
    , m_services(std::move(services))
{
}

// A script read still waiting ends at its own time-out and finds the
// controller gone.
PlatformLoginController::~PlatformLoginController() = default;

bool PlatformLoginController::hasRequiredAuthMarker(const QString& platform, const QSet<QString>& names)
{
    const auto spec = AuthMarkerSpec::forPlatform(platform);
    return spec && spec->matches(names);
}

QString PlatformLoginController::normalizeJavaScriptCookieResult(const QVariant& result)
{
    QString text = result.toString().trimmed();
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.front() == text.back())
        text = text.mid(1, text.size() - 2);
    return text.trimmed();
}

QList<NativeCookie> PlatformLoginController::documentCookiesToNativeCookies(const QString& text, const QString& domain)
{
    const QString cookieDomain = domain.startsWith(u'.') ? domain : u"."_s + domain;
    QList<NativeCookie> cookies;
    for (const QString& raw : text.split(u';')) {
        const QString part = raw.trimmed();
        const qsizetype equals = part.indexOf(u'=');
        if (part.isEmpty() || equals <= 0)
            continue;
        NativeCookie cookie;
        cookie.name = part.left(equals).trimmed();
        cookie.value = part.mid(equals + 1).trimmed();
        if (cookie.name.isEmpty() || cookie.value.isEmpty())
            continue;
        cookie.domain = cookieDomain;
        cookie.isSecure = true;
        cookies.append(cookie);
    }
    return cookies;
}

QString PlatformLoginController::properNameOf(const QString& platform)
{
    return VideoPlatformX::properName(platform.toLower(), AppLocalizations::tr(u"downloads.siteFallback"_s));
}

QString PlatformLoginController::text(const QString& key) const
{
    return AppLocalizations::tr(key, {}, {{u"platform"_s, properName()}});
}

QString PlatformLoginController::statusText() const
{
    switch (m_status) {
    case WaitingForLogin: return text(u"platformLogin.title"_s);
    case LoginDetected: return text(u"platformLogin.detected"_s);
    case ExtractingCookies: return text(u"platformLogin.extractingCookies"_s);
    case Success: return text(u"platformLogin.success"_s);
    case Failed: break;
    }
    return text(u"platformLogin.failed"_s);
}

void PlatformLoginController::log(int level, const QString& message) const
{
    switch (level) {
    case debugLevel: appLogger().debug(message); break;
    case infoLevel: appLogger().info(message); break;
    case warningLevel: appLogger().warning(message); break;
    default: appLogger().error(message); break;
    }
}

void PlatformLoginController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT changed();
}

void PlatformLoginController::pageStarted()
{
    if (!mounted())
        return;
    m_loading = true;
    m_errorMessage.clear();
    Q_EMIT changed();
}

void PlatformLoginController::pageFinished(const QUrl& url)
{
    if (!mounted())
        return;
    m_loading = false;
    m_currentUrl = url;
    Q_EMIT changed();
    checkLoginStatus(url.toString());
}

void PlatformLoginController::pageStarted(const QUrl& url)
{
    m_currentUrl = url;
    pageStarted();
}

void PlatformLoginController::loadError(const WebViewLoadError& error)
{
    pageFailed(error.description, error.isMainFrame, error.isUnknown);
}

void PlatformLoginController::pageFailed(const QString& description, bool mainFrame, bool unknown)
{
    if (!mounted() || unknown || !mainFrame)
        return;
    m_errorMessage = AppLocalizations::tr(u"browser.errorLoading"_s);
    m_loading = false;
    log(warningLevel, u"WebView resource error: "_s + description);
    Q_EMIT changed();
}

void PlatformLoginController::checkLoginStatus(const QString& url)
{
    const QString p = m_platform.toLower();
    const SignInPages& pages = m_services.pages;
    if (pages.isLoginPage(p, url)) {
        log(debugLevel, u"[Login] Still on login page: "_s + url);
        return;
    }
    if (p == u"youtube" && pages.isYouTubePage(url)) {
        startYouTubePolling();
        return;
    }
    if (pages.isSuccessPage(p, url)) {
        log(infoLevel, u"[Login] Success URL detected: "_s + url);
        markLoginDetected();
        scheduleCompletionCheck();
        return;
    }
    if (pages.isSitePage(p, url)) {
        // Being on the site proves nothing yet: the completion check decides
        // by the site's cookies.
        log(infoLevel, u"[Login] On platform domain, not on login page — login detected: "_s + url);
        markLoginDetected();
        scheduleCompletionCheck();
    }
}

void PlatformLoginController::markLoginDetected()
{
    if (!mounted() || m_finishing || m_status == LoginDetected || m_status == ExtractingCookies || m_status == Success)
        return;
    setStatus(LoginDetected);
}

void PlatformLoginController::scheduleCompletionCheck()
{
    const QString p = m_platform.toLower();
    if (p == u"youtube") {
        startYouTubePolling();
        return;
    }
    if (!AuthMarkerSpec::hasEntry(p) || m_completionPending || m_finishing)
        return;
    m_completionPending = true;
    m_completionTimer = m_services.timers->singleShot(kCompletionDelay, [this] {
        QMetaObject::invokeMethod(this, [this] { completionDue(); }, Qt::QueuedConnection);
    });
}

void PlatformLoginController::completionDue()
{
    m_completionPending = false;
    if (!mounted() || m_finishing || m_status != LoginDetected)
        return;
    log(infoLevel, u"[Login] Validating "_s + m_platform + u" session after login"_s);
    setStatus(ExtractingCookies);
    detach(validateAndFinish(), this);
}

void PlatformLoginController::startYouTubePolling()
{
    if (m_finishing || m_readinessTimer || m_pollInFlight)
        return;
    m_readinessDeadline = m_services.clock->now() + kPollingPeriod;
    detach(pollYouTube(), this);
}

QCoro::Task<> PlatformLoginController::pollYouTube()
{
    if (!mounted() || m_finishing || m_pollInFlight)
        co_return;
    const Lifetime life(this);
    m_pollInFlight = true;
    auto reading = m_services.readCookies(u"www."_s + m_services.pages.domains().youtube);
    const QList<NativeCookie> cookies = co_await std::move(reading);
    if (!life)
        co_return;
    m_pollInFlight = false;
    QSet<QString> names;
    bool httpOnly = false;
    for (const NativeCookie& cookie : cookies) {
        names.insert(cookie.name);
        httpOnly = httpOnly || cookie.httpOnly;
    }
    // The markers alone are not enough: yt-dlp needs the HttpOnly session
    // cookies too, which only the store can give.
    if (hasRequiredAuthMarker(u"youtube"_s, names) && httpOnly) {
        m_readinessTimer.reset();
        m_readinessDeadline.reset();
        markLoginDetected();
        if (!mounted() || m_finishing)
            co_return;
        m_finishing = true;
        auto succeeding = showSuccessAndClose();
        co_await std::move(succeeding);
        co_return;
    }
    if (mounted() && !m_finishing && m_readinessDeadline && m_services.clock->now() < *m_readinessDeadline) {
        // The poll runs after the timer's callback has returned, so that it
        // may drop or replace that timer.
        m_readinessTimer = m_services.timers->singleShot(kPollInterval, [this] {
            QMetaObject::invokeMethod(this, [this] { detach(pollYouTube(), this); }, Qt::QueuedConnection);
        });
        co_return;
    }
    m_readinessTimer.reset();
}

void PlatformLoginController::donePressed()
{
    if (m_finishing)
        return;
    const QString url = m_currentUrl.toString();
    if (m_services.pages.isLoginPage(m_platform.toLower(), url)) {
        if (m_services.toast)
            m_services.toast(true, AppLocalizations::tr(u"platformLogin.notFinished"_s));
        return;
    }
    setStatus(ExtractingCookies);
    detach(validateAndFinish(), this);
}

void PlatformLoginController::reload()
{
    Q_EMIT reloadRequested();
    m_errorMessage.clear();
    m_status = WaitingForLogin;
    Q_EMIT changed();
}

void PlatformLoginController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_completionTimer.reset();
    m_readinessTimer.reset();
    Q_EMIT finished(false);
}

void PlatformLoginController::fail(const QString& message)
{
    if (mounted()) {
        m_status = Failed;
        m_errorMessage = message;
        Q_EMIT changed();
    }
    m_finishing = false;
}

QCoro::Task<> PlatformLoginController::validateAndFinish()
{
    if (m_finishing)
        co_return;
    m_finishing = true;
    const Lifetime life(this);
    bool passed = false;
    try {
        auto validating = validate();
        passed = co_await std::move(validating);
    } catch (...) {
        if (!life)
            co_return;
        log(errorLevel, u"[Login] Error extracting cookies: "_s + errorText(std::current_exception()));
        fail(AppLocalizations::tr(u"platformLogin.error"_s));
        co_return;
    }
    if (!life || !passed)
        co_return;
    if (!mounted()) {
        m_finishing = false;
        co_return;
    }
    auto succeeding = showSuccessAndClose();
    const bool closed = co_await std::move(succeeding);
    if (life && !closed)
        m_finishing = false;
}

QCoro::Task<bool> PlatformLoginController::validate()
{
    const Lifetime life(this);
    const QString p = m_platform.toLower();
    log(infoLevel, u"[Login] Extracting cookies for "_s + m_platform + u"..."_s);
    log(infoLevel, u"[Login] Using native cookie extraction (includes HttpOnly)"_s);
    CookieMap map;
    const QStringList domains = m_services.pages.relatedDomains(p);
    for (const QString& domain : domains) {
        auto reading = m_services.readCookies(domain);
        const QList<NativeCookie> cookies = co_await std::move(reading);
        if (!life)
            co_return false;
        log(debugLevel, u"[Login] Got %1 cookies from "_s.arg(cookies.size()) + domain);
        for (const NativeCookie& cookie : cookies)
            map.put(cookie, true);
    }
    const qsizetype storeCount = map.cookies().size();
    auto readingScript = readDocumentCookie();
    const QString documentCookie = co_await std::move(readingScript);
    if (!life)
        co_return false;
    int merged = 0;
    for (const NativeCookie& cookie :
         documentCookiesToNativeCookies(documentCookie, m_services.pages.domains().platformDomain(m_platform))) {
        if (map.put(cookie, false))
            ++merged;
    }
    if (merged > 0)
        log(infoLevel, u"[Login] Merged %1 JavaScript-visible cookies with native HttpOnly cookies"_s.arg(merged));

    QSet<QString> names;
    QStringList orderedNames;
    QStringList authNames;
    int httpOnlyCount = 0;
    for (const NativeCookie& cookie : map.cookies()) {
        names.insert(cookie.name);
        orderedNames.append(cookie.name);
        httpOnlyCount += cookie.httpOnly ? 1 : 0;
        if (isAuthCookieForPlatform(p, cookie.name) && !authNames.contains(cookie.name))
            authNames.append(cookie.name);
    }
    log(infoLevel, u"[Login] Native extraction: %1 cookies (%2 HttpOnly)"_s.arg(map.cookies().size()).arg(httpOnlyCount));
    if (authNames.isEmpty())
        log(warningLevel, u"[Login] No auth cookies found! Login may not be complete."_s);
    else
        log(infoLevel, u"[Login] Found auth cookies: "_s + authNames.join(u", "_s));

    const auto spec = AuthMarkerSpec::forPlatform(p);
    if (spec && !spec->matches(names)) {
        QStringList missing;
        for (const QString& name : spec->allOf) {
            if (!names.contains(name))
                missing.append(name);
        }
        std::sort(missing.begin(), missing.end());
        QString found = orderedNames.mid(0, 8).join(u", "_s);
        if (orderedNames.size() > 8)
            found += u"..."_s;
        log(warningLevel, u"[Login] Marker guard FAILED for "_s + m_platform
                              + u": captured set does not contain the required auth cookie(s). Skipping auto-save — "
                                u"user must complete login + retry. Missing: "_s
                              + missing.join(u", "_s) + u". Found: "_s + found);
        fail(missingCookiesMessage(missing.join(u", "_s), properName()));
        co_return false;
    }
    // A site without a marker entry counts as signed in once the store holds
    // a cookie for it; reading no cookie at all is never a sign-in.
    if (!spec && storeCount == 0) {
        log(warningLevel, u"[Login] No session cookie found for "_s + m_platform);
        fail(text(u"platformLogin.failed"_s));
        co_return false;
    }
    if (p == u"youtube" && (map.cookies().isEmpty() || authNames.isEmpty() || httpOnlyCount == 0)) {
        log(warningLevel, u"[Login] YouTube native cookie extraction unusable: nativeAttempted=true, nativeCookieCount=%1, "
                          u"httpOnlyCount=%2, authCookieCount=%3"_s.arg(map.cookies().size())
                              .arg(httpOnlyCount)
                              .arg(authNames.size()));
        fail(AppLocalizations::tr(u"platformLogin.youtubeCookiesUnusable"_s));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PlatformLoginController::showSuccessAndClose()
{
    if (!mounted())
        co_return false;
    const Lifetime life(this);
    setStatus(Success);
    auto pausing = m_services.timers->delay(kSuccessPause);
    co_await std::move(pausing);
    if (!life || !mounted())
        co_return false;
    m_closed = true;
    m_readinessTimer.reset();
    m_completionTimer.reset();
    Q_EMIT finished(true);
    if (life && m_services.toast)
        m_services.toast(false, text(u"platformLogin.success"_s));
    co_return true;
}

QCoro::Task<QString> PlatformLoginController::readDocumentCookie()
{
    try {
        auto first = evaluate(u"document.cookie"_s);
        QString text = normalizeJavaScriptCookieResult(co_await std::move(first));
        if (text.isEmpty()) {
            auto guarded = evaluate(u"(function(){try{return document.cookie||'';}catch(e){return '';}})()"_s);
            text = normalizeJavaScriptCookieResult(co_await std::move(guarded));
        }
        co_return text;
    } catch (...) {
        appLogger().debug(u"[Login] JavaScript cookie read failed: "_s + errorText(std::current_exception()));
    }
    co_return QString();
}

QCoro::Task<QVariant> PlatformLoginController::evaluate(QString script)
{
    if (!mounted())
        throw std::runtime_error("the sign-in page is closed");
    const Lifetime life(this);
    const int id = m_nextScriptId++;
    auto answer = std::make_shared<ScriptAnswer>();
    m_scripts.insert(id, answer);
    const auto timer = m_services.timers->singleShot(kScriptBudget, [answer] { Q_EMIT answer->signal->done(); });
    Q_EMIT runScript(id, script);
    if (!answer->answered)
        co_await qCoro(answer->signal.get(), &FlightSignal::done);
    if (life)
        m_scripts.remove(id);
    if (!answer->answered)
        throw std::runtime_error("the page did not answer the script");
    co_return answer->value;
}

void PlatformLoginController::scriptFinished(int id, const QVariant& result)
{
    const auto answer = m_scripts.value(id);
    if (!answer || answer->answered)
        return;
    answer->answered = true;
    answer->value = result;
    Q_EMIT answer->signal->done();
}

} // namespace korvel
