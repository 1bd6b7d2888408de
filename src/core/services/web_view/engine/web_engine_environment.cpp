/*
 * Opens the web profile and ties its cookie mirror and request interceptor to one lifetime. The
 * open step checks the web process and the folder before it creates any engine object, then sets
 * up storage, network, interceptor and mirror in that order. Later calls only forward to the
 * interceptor or hand out what was built.
 */
#include "core/services/web_view/engine/web_engine_environment.h"

#include "core/services/web_view/engine/web_engine_cookie_mirror.h"
#include "core/services/web_view/engine/web_engine_request_interceptor.h"
#include "core/services/web_view/web_request_policy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQuickWebEngineProfile>
#include <QUuid>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The folder exists and takes a new file.
bool isWritableFolder(const QString& folder)
{
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return false;
    // The random name together with NewOnly keeps the probe from overwriting a file that is
    // already there.
    QFile probe(QDir(folder).filePath(u".open-check-"_s + QUuid::createUuid().toString(QUuid::Id128)));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    // A folder that takes new files but does not let them be removed counts as not writable.
    return probe.remove();
}

} // namespace

WebEngineEnvironment::~WebEngineEnvironment()
{
    // Members are destroyed in reverse order of declaration, so the interceptor goes before the
    // profile. Detaching it first keeps the profile from holding a pointer to a deleted object.
    if (m_profile)
        m_profile->setUrlRequestInterceptor(nullptr);
}

QString WebEngineEnvironment::webProcessPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
    return QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath)).filePath(u"QtWebEngineProcess"_s);
}

QCoro::Task<std::shared_ptr<WebEngineEnvironment>> WebEngineEnvironment::open(QString profileFolder, QString brand,
                                                                             QString cacheFolder)
{
    const QFileInfo process(webProcessPath());
    if (!process.isFile() || !process.isExecutable())
        throw WebViewPlatformError(QLatin1StringView(WebViewPlatformError::runtimeMissingCode),
                                   u"QtWebEngineProcess is missing: "_s + process.filePath());
    if (!isWritableFolder(profileFolder))
        throw WebViewPlatformError(u"0x80070005"_s, u"The web view profile could not open: "_s + profileFolder);
    std::shared_ptr<WebEngineEnvironment> environment(new WebEngineEnvironment);
    environment->m_folder = profileFolder;
    environment->m_profile = std::make_unique<QQuickWebEngineProfile>();
    environment->m_profile->setStorageName(brand);
    environment->m_profile->setPersistentStoragePath(profileFolder);
    // An empty cache folder leaves the profile's own cache path in place.
    if (!cacheFolder.isEmpty())
        environment->m_profile->setCachePath(cacheFolder);
    // The cookie store answers only once the profile's network context
    // exists, which a page would otherwise create; clearing the HTTP cache
    // creates it without one, so cookies read before any page opens.
    environment->m_profile->clearHttpCache();
    environment->m_interceptor = std::make_unique<WebEngineRequestInterceptor>();
    // The profile does not take ownership; the environment keeps the interceptor alive.
    environment->m_profile->setUrlRequestInterceptor(environment->m_interceptor.get());
    environment->m_mirror = std::make_shared<WebEngineCookieMirror>(environment->m_profile->cookieStore());
    auto priming = environment->m_mirror->primed();
    co_await std::move(priming);
    co_return environment;
}

void WebEngineEnvironment::setRequestPolicy(std::shared_ptr<WebRequestPolicy> policy)
{
    // No null check is needed: the constructor is private, and open creates the interceptor before
    // it gives the environment out.
    m_interceptor->setPolicy(std::move(policy));
}

void WebEngineEnvironment::setPageUserAgent(const QUrl& page, const QByteArray& agent)
{
    m_interceptor->setPageUserAgent(page, agent);
}

QObject* WebEngineEnvironment::profile() const { return m_profile.get(); }

// A caller may keep the mirror longer than the environment. The store goes with the profile, the
// mirror's QPointer to it turns null, and deleteAllCookies then answers false.
std::shared_ptr<WebViewCookieManager> WebEngineEnvironment::cookies() const { return m_mirror; }

} // namespace korvel
