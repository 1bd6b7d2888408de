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
    if (!life || !m_environment)
        co_return std::shared_ptr<WebViewCookieManager>();
    co_return m_environment->cookies();
}

QCoro::Task<bool> WebViewEnvironmentService::run(Options options)
{
    const Lifetime life(this);
    auto opening = openEnvironment(std::move(options));
    std::shared_ptr<WebViewEnvironment> environment = co_await std::move(opening);
    if (life)
        m_environment = std::move(environment);
    co_return true;
}

QCoro::Task<std::shared_ptr<WebViewEnvironment>> WebViewEnvironmentService::openEnvironment(Options options)
{
    using Failure = WebViewEnvironmentInitializationException;
    QString support;
    std::exception_ptr supportError;
    try {
        support = options.supportFolder();
    } catch (...) {
        supportError = std::current_exception();
    }
    if (supportError)
        throw Failure(u"Persistent WebView2 environment initialization failed"_s, supportError);
    const std::optional<QString> data = options.dataFolder ? options.dataFolder() : std::nullopt;
    if (!data || data->trimmed().isEmpty())
        throw Failure(u"LOCALAPPDATA is unavailable; persistent WebView2 storage cannot open"_s);
    WebViewProfileMigrator migrator(WebViewProfileLayout::forBrand(support, *data, options.brand));
    const WebViewProfileLayout layout = migrator.layout();
    const bool legacyExists = QFileInfo(layout.legacyPath).isDir();

    const Caught<QString> prepared = co_await caught(migrator.prepare());
    QString folder = prepared.dataOrNull().value_or(QString());
    if (prepared.isFailure()) {
        const std::exception_ptr migrationError = prepared.exceptionOrNull();
        appLogger().error(u"WebView2 profile migration failed"_s, LogError(migrationError), currentStackTrace());
        if (!legacyExists)
            throw Failure(u"WebView2 profile migration failed and no previous profile exists"_s, migrationError);
        folder = layout.legacyPath;
    }

    std::exception_ptr openError;
    try {
        auto opening = options.open(folder);
        std::shared_ptr<WebViewEnvironment> environment = co_await std::move(opening);
        if (folder == layout.targetPath) {
            auto marking = migrator.markVerified();
            co_await std::move(marking);
        }
        appLogger().info(u"WebView2 persistent environment ready"_s);
        co_return environment;
    } catch (...) {
        openError = std::current_exception();
    }

    if (folder != layout.legacyPath && legacyExists) {
        appLogger().warning(u"New WebView2 profile could not open; retaining the previous profile"_s, LogError(openError));
        std::exception_ptr legacyError;
        try {
            auto opening = options.open(layout.legacyPath);
            std::shared_ptr<WebViewEnvironment> environment = co_await std::move(opening);
            appLogger().info(u"Previous WebView2 persistent environment ready"_s);
            co_return environment;
        } catch (...) {
            legacyError = std::current_exception();
        }
        appLogger().error(u"Previous WebView2 environment initialization failed"_s, LogError(legacyError));
        throw Failure(u"Neither the new nor previous WebView2 profile could open"_s, legacyError);
    }
    appLogger().error(u"WebView2 persistent environment initialization failed"_s, LogError(openError),
                      currentStackTrace());
    throw Failure(u"Persistent WebView2 environment initialization failed"_s, openError);
}

} // namespace korvel
