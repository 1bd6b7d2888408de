/*
 * Parses link texts and runs the callback that fits their host. Delivered texts and launch
 * arguments both end in handleUri; the first run as detached tasks whose answer is discarded, the
 * second is awaited and tells its caller whether a link was taken.
 */
#include "core/services/uri_scheme/uri_scheme_handler.h"

#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/utils/async/detach.h"

namespace korvel {

UriSchemeHandler::UriSchemeHandler(QString scheme, Callback download, Callback browserUpdate, QObject* parent)
    : QObject(parent)
    , m_scheme(std::move(scheme))
    , m_download(std::move(download))
    , m_browserUpdate(std::move(browserUpdate))
{
}

void UriSchemeHandler::initialize()
{
    if (m_initialized)
        return;
    // Set before the queue runs, so a link delivered meanwhile starts at once instead of joining a
    // queue that is not drained again.
    m_initialized = true;
    const QStringList queued = std::exchange(m_queued, {});
    for (const QString& text : queued)
        detach(handleDelivered(text), this);
}

void UriSchemeHandler::deliver(const QString& text)
{
    if (m_initialized) {
        detach(handleDelivered(text), this);
        return;
    }
    // A full queue drops the newcomer and keeps the 32 links that came first.
    if (m_queued.size() >= kMaxQueuedLinks) {
        appLogger().warning(QStringLiteral("URI link dropped: too many links before the handler was ready"));
        return;
    }
    m_queued.append(text);
}

QCoro::Task<> UriSchemeHandler::handleDelivered(QString text)
{
    auto handling = handleUri(Uri::tryParse(text));
    co_await std::move(handling);
}

QCoro::Task<bool> UriSchemeHandler::handleUri(std::optional<Uri> uri)
{
    // Text that did not parse arrives as an empty optional and is answered like a foreign scheme.
    if (!uri || uri->scheme().toLower() != m_scheme.toLower())
        co_return false;
    const QString host = uri->host().toLower();
    Callback callback;
    if (host == QLatin1String("download"))
        callback = m_download;
    else if (host == QLatin1String("browser-update")) {
        // A missing update callback answers false, while a missing download callback or an unknown
        // host answers true below.
        if (!m_browserUpdate)
            co_return false;
        callback = m_browserUpdate;
    }
    if (!callback)
        co_return true;
    // A failing callback is logged and goes no further; the link still counts as handled.
    try {
        auto running = callback(std::move(*uri));
        co_await std::move(running);
    } catch (...) {
        appLogger().warning(QStringLiteral("Download deep link failed"), LogError(std::current_exception()),
                            currentStackTrace());
    }
    co_return true;
}

QCoro::Task<bool> UriSchemeHandler::handleLaunchArguments(QStringList arguments)
{
    const QString prefix = m_scheme.toLower() + QStringLiteral("://");
    for (const QString& argument : std::as_const(arguments)) {
        if (!argument.toLower().startsWith(prefix))
            continue;
        auto handling = handleUri(Uri::tryParse(argument));
        // The first argument with the prefix decides the answer; later ones are not looked at.
        co_return co_await std::move(handling);
    }
    co_return false;
}

} // namespace korvel
