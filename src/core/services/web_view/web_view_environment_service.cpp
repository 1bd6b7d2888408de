/*
 * Brings up the one web view environment and keeps it for later callers. init() starts or joins a
 * run, run() stores what openEnvironment() answers in m_environment, and cookieManager() goes
 * through init() before it reads that field. openEnvironment() is static and works on its own copy
 * of the options: it finds the folders, migrates the older profile, opens the result and marks it
 * verified. When one of the last three steps fails, it turns to the older profile if there was
 * one.
 */
#include "core/services/web_view/web_view_environment_service.h"

#include "core/auth/web_view_cookie_manager.h"
#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/providers/async_value.h"
#include "core/services/web_view/web_view_environment.h"
#include "core/services/web_view/web_view_profile_layout.h"
#include "core/utils/async/lifetime.h"

#include <QFileInfo>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

WebViewEnvironmentService::WebViewEnvironmentService(Options options)
    : m_options(std::move(options))
{
}

WebViewEnvironmentService::~WebViewEnvironmentService() = default;

QCoro::Task<> WebViewEnvironmentService::init()
{
    if (m_environment)
        co_return;
    // A second caller joins the run in flight; a failed run is forgotten,
    // so the next call starts a new attempt.
    if (!m_initialization || (!m_initialization->isLoading() && m_initialization->error()))
        m_initialization = std::make_shared<AsyncValue<bool>>(run(m_options));
    // The local share keeps the run's state alive while this call waits, even if a later init()
    // replaces m_initialization or the service goes away.
    const std::shared_ptr<AsyncValue<bool>> initialization = m_initialization;
    auto joining = initialization->future();
    co_await std::move(joining);
}

QCoro::Task<std::shared_ptr<WebViewCookieManager>> WebViewEnvironmentService::cookieManager()
{
    const Lifetime life(this);
    try {
        auto starting = init();
        co_await std::move(starting);
    } catch (...) {
        co_return std::shared_ptr<WebViewCookieManager>();
    }
    // The service may have been destroyed during the wait, so `life` is tested before a member is
    // read.
    if (!life || !m_environment)
        co_return std::shared_ptr<WebViewCookieManager>();
    co_return m_environment->cookies();
}

QCoro::Task<bool> WebViewEnvironmentService::run(Options options)
{
    const Lifetime life(this);
    auto opening = openEnvironment(std::move(options));
    std::shared_ptr<WebViewEnvironment> environment = co_await std::move(opening);
    // If the service is gone, the environment is not stored and this share of it ends with the
    // coroutine.
    if (life)
        m_environment = std::move(environment);
    // The value carries nothing: init() only waits for success or failure, and the environment
    // itself travels through m_environment.
    co_return true;
}

QCoro::Task<std::shared_ptr<WebViewEnvironment>> WebViewEnvironmentService::openEnvironment(Options options)
{
    using Failure = WebViewEnvironmentInitializationException;
    const Caught<QString> support = runCatchingSync(options.supportFolder);
    if (support.isFailure())
        throw Failure(u"Persistent WebView2 environment initialization failed"_s, support.exceptionOrNull());
    // An unset function counts the same as no folder.
    const std::optional<QString> data = options.dataFolder ? options.dataFolder() : std::nullopt;
    if (!data || data->trimmed().isEmpty())
        throw Failure(u"LOCALAPPDATA is unavailable; persistent WebView2 storage cannot open"_s);
    WebViewProfileMigrator migrator(WebViewProfileLayout::forBrand(support.dataOrThrow(), *data, options.brand));
    const WebViewProfileLayout layout = migrator.layout();
    const bool legacyExists = QFileInfo(layout.legacyPath).isDir();

    // caught() turns the exception into a value because C++ forbids co_await in a catch handler,
    // and the recovery below has to await another open.
    const Caught<QString> prepared = co_await caught(migrator.prepare());
    QString folder = prepared.dataOrNull().value_or(QString());
    if (prepared.isFailure()) {
        const std::exception_ptr migrationError = prepared.exceptionOrNull();
        appLogger().error(u"WebView2 profile migration failed"_s, LogError(migrationError), currentStackTrace());
        if (!legacyExists)
            throw Failure(u"WebView2 profile migration failed and no previous profile exists"_s, migrationError);
        // Choosing the old folder also skips the marker and the second attempt below, since both
        // compare `folder` with a layout path.
        folder = layout.legacyPath;
    }

    Caught<std::shared_ptr<WebViewEnvironment>> opened = co_await caught(options.open(folder));
    if (opened.isSuccess() && folder == layout.targetPath) {
        // The new profile counts as opened only once it is marked verified.
        const Caught<void> marked = co_await caught(migrator.markVerified());
        // The assignment lets go of the environment just opened, so a profile that could not be
        // marked takes the same way out as one that could not open.
        if (marked.isFailure())
            opened = Caught<std::shared_ptr<WebViewEnvironment>>::failure(marked.exceptionOrNull());
    }
    if (opened.isSuccess()) {
        appLogger().info(u"WebView2 persistent environment ready"_s);
        co_return std::move(opened).dataOrThrow();
    }
    const std::exception_ptr openError = opened.exceptionOrNull();

    if (folder != layout.legacyPath && legacyExists) {
        appLogger().warning(u"New WebView2 profile could not open; retaining the previous profile"_s, LogError(openError));
        Caught<std::shared_ptr<WebViewEnvironment>> previous = co_await caught(options.open(layout.legacyPath));
        if (previous.isSuccess()) {
            appLogger().info(u"Previous WebView2 persistent environment ready"_s);
            co_return std::move(previous).dataOrThrow();
        }
        appLogger().error(u"Previous WebView2 environment initialization failed"_s,
                          LogError(previous.exceptionOrNull()));
        // The cause is the second failure, so runtimeMissing() judges that one; the first appears
        // only in the warning above.
        throw Failure(u"Neither the new nor previous WebView2 profile could open"_s, previous.exceptionOrNull());
    }
    appLogger().error(u"WebView2 persistent environment initialization failed"_s, LogError(openError),
                      currentStackTrace());
    throw Failure(u"Persistent WebView2 environment initialization failed"_s, openError);
}

} // namespace korvel
