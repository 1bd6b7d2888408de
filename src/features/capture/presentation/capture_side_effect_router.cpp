/*
 * Carries out capture's side effects by turning each into a Route: a name for the log, whether a
 * handler exists, the call to make and a detail text. route() only chooses and checks, and
 * handle() then runs the call and logs what fails. Opening a URL outside and showing the main
 * window go to the desktop; the other effects that have a handler go to the actions object, which
 * may be absent.
 */
#include "features/capture/presentation/capture_side_effect_router.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"

#include <stdexcept>

namespace korvel {

CaptureSideEffectRouter::CaptureSideEffectRouter(std::shared_ptr<CaptureDesktop> desktop,
                                                 std::shared_ptr<CaptureActions> actions)
    : m_desktop(std::move(desktop)), m_actions(std::move(actions)) {
    // Only the desktop is required. Without actions the routes that depend on them are marked as
    // not wired, and handle() logs them instead of calling.
    if (!m_desktop)
        throw std::invalid_argument("CaptureSideEffectRouter needs a desktop");
}

QCoro::Task<> CaptureSideEffectRouter::handle(CaptureSideEffect effect) {
    // Choosing the route can throw as well, so it is caught apart from the handler's run and
    // logged as a failed dispatch. `effect` is a parameter by value, so it lives in the coroutine
    // for the whole call.
    const Caught<std::optional<Route>> routed = runCatchingSync([this, &effect] { return route(effect); });
    if (routed.isFailure()) {
        appLogger().error(QStringLiteral("[CaptureRouter] dispatch failed"), routed.exceptionOrNull());
        co_return;
    }
    std::optional<Route> chosen = routed.dataOrThrow();
    // No route means the effect was turned down, and route() has already logged whatever there was
    // to log.
    if (!chosen)
        co_return;
    // Must come before the call: a route that isn't wired may have an empty `call` or one that
    // captured null actions.
    if (!chosen->wired) {
        QString line = QStringLiteral("[CaptureRouter] ") + chosen->name + QStringLiteral(" → no handler wired");
        if (!chosen->details.isEmpty())
            line += QStringLiteral(" (") + chosen->details + u')';
        appLogger().info(line);
        co_return;
    }
    // A handler's failure ends in the log under the route's name, so the caller of handle()
    // doesn't see it.
    auto running = runCatching<void>(std::move(chosen->call));
    const Caught<void> ran = co_await std::move(running);
    if (ran.isFailure())
        appLogger().error(QStringLiteral("[CaptureRouter] ") + chosen->name + QStringLiteral(" handler threw"),
                          ran.exceptionOrNull());
}

bool CaptureSideEffectRouter::isSafeUrl(const QString& url) const {
    // Strict mode makes QUrl reject malformed text instead of repairing it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    // The URL needs http or https and a host, so an ftp or file URL is refused before its platform
    // is looked up.
    const QString scheme = parsed.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || parsed.host().isEmpty())
        return false;
    // A well-formed web address still fails if the URL patterns know no platform for it.
    return m_urlPatterns.classify(url).platform != VideoPlatform::unknown;
}

std::optional<CaptureSideEffectRouter::Route> CaptureSideEffectRouter::route(const CaptureSideEffect& effect) {
    // The lambdas below capture this copy, so the actions object lives until the handler has
    // finished. Their payloads are copied too and don't refer back to `effect`.
    const std::shared_ptr<CaptureActions> actions = m_actions;
    const bool wired = bool(actions);
    // Returns true when the URL must not go further, and logs it with the caller's warning in
    // front.
    const auto blocked = [this](const QString& url, const QString& warning) {
        if (isSafeUrl(url))
            return false;
        appLogger().warning(warning + url);
        return true;
    };
    if (const auto* start = std::get_if<StartDownloadRequested>(&effect))
        return Route{QStringLiteral("StartDownloadRequested"), wired,
                     [actions, request = start->request] { return actions->download(request); },
                     start->request.preview.rawUrl};
    if (const auto* captured = std::get_if<ClipboardPreviewCaptured>(&effect)) {
        if (blocked(captured->preview.rawUrl, QStringLiteral("[CaptureRouter] ClipboardPreviewCaptured blocked: ")))
            return std::nullopt;
        // Marked as not wired even when actions exist, so this effect is only logged with its URL,
        // and the empty call is never run.
        return Route{QStringLiteral("ClipboardPreviewCaptured"), false, {}, captured->preview.rawUrl};
    }
    if (const auto* external = std::get_if<OpenExternalUrl>(&effect)) {
        if (blocked(external->url,
                    QStringLiteral("[CaptureRouter] OpenExternalUrl blocked (not http/https or unknown platform): ")))
            return std::nullopt;
        // Handled by the router through the desktop, so it counts as wired even without actions.
        return Route{QStringLiteral("OpenExternalUrl"), true, [this, url = external->url] { return openExternalUrl(url); },
                     external->url};
    }
    if (const auto* inApp = std::get_if<OpenInAppUrl>(&effect)) {
        if (blocked(inApp->url, QStringLiteral("[CaptureRouter] OpenInAppUrl blocked: ")))
            return std::nullopt;
        return Route{QStringLiteral("OpenInAppUrl"), wired, [actions, url = inApp->url] { return actions->openInApp(url); },
                     inApp->url};
    }
    if (std::holds_alternative<OpenMainAppWindow>(effect))
        return Route{QStringLiteral("OpenMainAppWindow"), true, [this] { return showMainWindow(); }, {}};
    if (std::holds_alternative<OpenCaptureSettings>(effect))
        return Route{QStringLiteral("OpenCaptureSettings"), wired, [actions] { return actions->openSettings(); }, {}};
    if (std::holds_alternative<ShowSnoozeToast>(effect))
        return Route{QStringLiteral("ShowSnoozeToast"), wired, [actions] { return actions->showSnoozeToast(); }, {}};
    if (std::holds_alternative<CapturePreferenceSaveFailed>(effect))
        return Route{QStringLiteral("CapturePreferenceSaveFailed"), wired,
                     [actions] { return actions->preferenceSaveFailed(); }, {}};
    if (const auto* folder = std::get_if<OpenSavedFolder>(&effect)) {
        // An empty path names no folder, so the effect is dropped with a warning before the
        // actions see it.
        if (folder->path.isEmpty()) {
            appLogger().warning(QStringLiteral("[CaptureRouter] OpenSavedFolder empty path"));
            return std::nullopt;
        }
        return Route{QStringLiteral("OpenSavedFolder"), wired,
                     [actions, path = folder->path] { return actions->openSavedFolder(path); }, folder->path};
    }
    if (const auto* play = std::get_if<PlaySavedFile>(&effect)) {
        if (play->path.isEmpty()) {
            appLogger().warning(QStringLiteral("[CaptureRouter] PlaySavedFile empty path"));
            return std::nullopt;
        }
        return Route{QStringLiteral("PlaySavedFile"), wired,
                     [actions, path = play->path] { return actions->playSavedFile(path); }, play->path};
    }
    // Every other alternative has returned above, so this must be the last one. If the variant
    // grows without a new branch, std::get throws here and handle() logs a failed dispatch.
    const auto& duplicate = std::get<NotifyUrlDeduplicated>(effect);
    if (duplicate.url.isEmpty())
        return std::nullopt;
    return Route{QStringLiteral("NotifyUrlDeduplicated"), wired,
                 [actions, url = duplicate.url] { return actions->notifyDeduplicated(url); }, duplicate.url};
}

QCoro::Task<> CaptureSideEffectRouter::openExternalUrl(QString url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        appLogger().warning(QStringLiteral("[Capture] OpenExternalUrl unparseable: ") + url);
        co_return;
    }
    // The desktop is asked first, so a URL the system has no way to open ends in a warning rather
    // than a failed launch.
    if (!m_desktop->canOpenExternally(parsed)) {
        appLogger().warning(QStringLiteral("[Capture] system cannot launch URL: ") + url);
        co_return;
    }
    try {
        m_desktop->openExternally(parsed);
    } catch (const std::exception& error) {
        appLogger().error(QStringLiteral("[Capture] launchUrl failed"), error);
    }
}

QCoro::Task<> CaptureSideEffectRouter::showMainWindow() {
    // The local copy keeps the desktop alive while its window call is being awaited.
    const std::shared_ptr<CaptureDesktop> desktop = m_desktop;
    const Caught<void> shown = co_await caught(desktop->showMainWindow());
    if (shown.isFailure())
        appLogger().error(QStringLiteral("[Capture] WindowService.show failed"), shown.exceptionOrNull());
}

} // namespace korvel
