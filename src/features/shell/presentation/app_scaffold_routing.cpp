// The shell's routes for requests from outside the window: website links.
#include "core/errors/result.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/home_commands.h"

#include "features/shell/presentation/shell_window.h"
#include "features/shell/presentation/shell_video_surfaces.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"

#include <QUrl>

namespace korvel {

QCoro::Task<> AppScaffoldState::handleWebsiteDownloadDeepLink(WebsiteDownloadDeepLinkRequest request)
{
    const Lifetime life(this);
    auto showing = showHomeScreen(QStringLiteral("[Website handoff] focus main window failed"));
    QObject* home = co_await std::move(showing);
    if (!life)
        co_return;
    if (!home) {
        appLogger().warning(QStringLiteral("[Website handoff] HomeScreen not mounted for download request"));
        co_return;
    }
    if (request.error || !request.url) {
        if (HomeCommands* commands = this->home())
            commands->handleWebsiteDownloadDeepLink(QString(), QString());
        co_return;
    }
    const QString url = *request.url;
    // Showing the home screen gives its URL field the focus after the next
    // frame; the question must open after that, or the field keeps the
    // keyboard behind it and Enter starts the download unasked.
    auto framed = endOfFrame();
    co_await std::move(framed);
    if (!life)
        co_return;
    if (HomeCommands* commands = this->home())
        commands->offerWebsiteDownload(url);
    // A web page chose this address: nothing starts until the user agrees.
    // The host is named in its ASCII form, so look-alike letters show.
    const QString host = QUrl(url).host(QUrl::EncodeUnicode);
    auto asking = ask(AppLocalizations::tr(QStringLiteral("home.websiteLinkTitle")),
                      AppLocalizations::tr(QStringLiteral("home.websiteLinkMessage"), {}, {{QStringLiteral("host"), host}}),
                      AppLocalizations::tr(QStringLiteral("home.startDownload")));
    const bool confirmed = co_await std::move(asking);
    if (!life || !confirmed)
        co_return;
    // Only an agreed link takes playback back from the picture-in-picture window.
    try {
        auto ending = m_ports.video->endPipSession();
        co_await std::move(ending);
    } catch (...) {
        appLogger().warning(QStringLiteral("[Website handoff] restore PiP failed"), LogError(std::current_exception()));
    }
    if (!life)
        co_return;
    auto again = waitForHomeScreen();
    home = co_await std::move(again);
    if (!life || !home)
        co_return;
    if (HomeCommands* commands = this->home())
        commands->handleWebsiteDownloadDeepLink(url, request.quality.requestedText.value_or(QString()));
}

QCoro::Task<> AppScaffoldState::showWindowFor(QString warning)
{
    const Caught<void> shown = co_await caught(m_ports.window->show());
    if (shown.isFailure())
        appLogger().warning(warning, LogError(shown.exceptionOrNull()));
}

QCoro::Task<QObject*> AppScaffoldState::showHomeScreen(QString warning)
{
    const Lifetime life(this);
    auto showing = showWindowFor(std::move(warning));
    co_await std::move(showing);
    if (!life)
        co_return static_cast<QObject*>(nullptr);
    navigateToHome();
    auto waiting = waitForHomeScreen();
    co_return co_await std::move(waiting);
}

} // namespace korvel
