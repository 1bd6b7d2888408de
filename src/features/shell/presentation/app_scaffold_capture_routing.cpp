// The shell's routes for requests from outside the window: website links,
// and the capture popup's downloads, saved files to play and playlists to
// open, with the summary a live popup shows.
#include "core/errors/result.h"
#include "core/utils/async/lifetime.h"
#include "features/shell/presentation/app_scaffold_state.h"

#include "features/shell/presentation/home_commands.h"
#include "features/shell/presentation/shell_batch_selection.h"
#include "features/shell/presentation/shell_video_surfaces.h"
#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/logging/app_logger.h"
#include "features/shell/presentation/app_scaffold_stores.h"
#include "core/services/uri_scheme/pending_website_download_deep_link.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/process/latch.h"
#include "features/capture/domain/capture_url_rules.h"
#include "features/capture/presentation/capture_download_coordinator.h"
#include "features/capture/presentation/capture_output_summary_notifier.h"
#include "features/capture/presentation/capture_mailboxes.h"
#include "features/capture/presentation/floating_window.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_providers.h"
#include "core/network/proxy_url.h"
#include "features/shell/domain/shell_destinations.h"
#include "features/shell/domain/shell_layout.h"
#include "features/shell/presentation/capture_dispatch.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// Upper bound on the wait, so a popup that never finishes hiding cannot hold up the download
// request.
constexpr auto capturePopupHideLimit = std::chrono::milliseconds(800);

// Hides the popup, waiting at most the limit; false when it failed or took longer.
QCoro::Task<bool> hideCapturePopupWithin(std::shared_ptr<FloatingWindow> window, std::shared_ptr<TimerSource> timers)
{
    // The hide and the timer share this result, and whichever ends first fills it. A hide that
    // ends after 900 ms finds the false written at 800 ms and leaves it. Both objects are shared
    // because the hide may outlive this function.
    auto outcome = std::make_shared<std::optional<bool>>();
    auto settled = std::make_shared<Latch>();
    // The hide runs detached so that the wait below can end without it. Its lambda takes
    // parameters instead of captures: a coroutine's parameters are kept in its frame, while
    // captures would be gone with the temporary lambda once it suspends.
    detach(
        [](std::shared_ptr<FloatingWindow> popup, std::shared_ptr<std::optional<bool>> result,
           std::shared_ptr<Latch> done) -> QCoro::Task<> {
            bool hidden = true;
            try {
                auto hiding = popup->hide();
                co_await std::move(hiding);
            } catch (...) {
                hidden = false;
            }
            if (!*result)
                *result = hidden;
            done->open();
        }(window, outcome, settled),
        settled.get());
    const std::unique_ptr<TimerSource::Handle> limit = timers->singleShot(capturePopupHideLimit, [outcome, settled] {
        if (!*outcome)
            *outcome = false;
        settled->open();
    });
    auto waiting = settled->wait();
    co_await std::move(waiting);
    co_return outcome->value_or(false);
}

// Each value of the mailbox that `accepts` takes is emptied out before it
// is handled, so a value written again meanwhile counts as a new request;
// one it does not take stays for its other reader. A value already waiting
// is handled at once.
template <class T, class Accept, class Handle>
void takeEachFromMailbox(QObject* context, std::shared_ptr<Mailbox<T>> mailbox, Accept accepts, Handle handle)
{
    const auto take = [mailbox, accepts, handle] {
        // A change that leaves the mailbox empty, or holds a value meant for the other reader, is
        // passed over without taking anything.
        if (!mailbox->value() || !accepts(*mailbox->value()))
            return;
        handle(*mailbox->take());
    };
    QObject::connect(mailbox.get(), &StateNotifierBase::stateChanged, context, take);
    take();
}

constexpr auto acceptAnyMailValue = [](const auto&) { return true; };

} // namespace

void AppScaffoldState::setupCaptureDownloadListeners()
{
    // The queue must exist before the mailboxes are connected, because a capture request already
    // waiting is handled during that call and runs through this queue.
    m_captureRequests = std::make_unique<CaptureRequestQueue>();
    takeEachFromMailbox(this, m_stores->websiteDeepLinks(), acceptAnyMailValue,
                        [this](WebsiteDownloadDeepLinkRequest request) {
                            detach(handleWebsiteDownloadDeepLink(std::move(request)), this);
                        });
    takeEachFromMailbox(this, m_stores->captureDownloads(), acceptAnyMailValue,
                        [this](CaptureDownloadRequest request) {
                            detach(handleCaptureDownloadRequest(std::move(request)), this);
                        });

    // A live popup shows what a download would produce as the settings change.
    const std::shared_ptr<CaptureOutputSummaryNotifier> summaries = m_stores->captureSummary();
    connect(summaries.get(), &StateNotifierBase::stateChanged, this, [this, summaries] {
        const std::optional<CaptureOutputSummary>& summary = summaries->summary();
        // Without a summary nothing is sent to the popup.
        if (!summary)
            return;
        detach(m_stores->floatingWindow()->setOutputSummary(summary->toWire()), this);
    });

    // An empty path is no request and stays where it is.
    takeEachFromMailbox(
        this, m_stores->capturePlaySavedFile(),
        [](const QString& path) { return !path.isEmpty(); },
        [this](QString path) { detach(handleCapturePlaySavedFile(std::move(path)), this); });

    // The home screen, which takes every other URL, listens from its first frame too.
    scheduleAfterFrame([this] {
        takeEachFromMailbox(this, m_stores->captureOpenInApp(),
                            opensPlaylistPickerFromCapture,
                            [this](QString url) { detach(openCapturePlaylist(std::move(url)), this); });
    });

    const std::shared_ptr<CaptureDownloadCoordinator> coordinator =
        m_stores->captureCoordinator();
    // Starting from the present list keeps downloads that already exist from looking new at the
    // first change.
    m_captureDownloadsSeen = m_downloads->state().downloads;
    connect(m_downloads.get(), &DownloadsNotifier::stateChanged, this, [this, coordinator] {
        // The new list is stored before the coordinator runs, so a change it sets off itself is
        // compared with this list and not with the older one.
        const DownloadRecords previous = std::exchange(m_captureDownloadsSeen, m_downloads->state().downloads);
        coordinator->handleDownloadsStateChange(previous, m_captureDownloadsSeen);
    });
}

QCoro::Task<> AppScaffoldState::handleCaptureDownloadRequest(CaptureDownloadRequest request)
{
    // The preset is the one in force when the request arrived, even while
    // earlier requests still wait their turn.
    request = request.withPresetSnapshot(capturePresetSnapshotOf(m_stores->presets()->state()));
    const Lifetime life(this);
    // The job may get its turn after this object is gone, so it carries its own lifetime check and
    // a copy of the request. Its captures are read through the closure, which therefore has to
    // outlive the run.
    const std::function<QCoro::Task<>()> job = [this, life, request]() -> QCoro::Task<> {
        if (!life)
            co_return;
        auto running = runCaptureDownloadRequest(request);
        co_await std::move(running);
    };
    auto queued = m_captureRequests->run(job);
    co_await std::move(queued);
}

// Runs as one job of the request queue. Dispatch can throw, for instance the StateError raised
// when no home screen mounts; caught() turns that into a value, so the failure is logged and, for
// a direct download, reported to the popup instead of leaving the job as an exception.
QCoro::Task<> AppScaffoldState::runCaptureDownloadRequest(CaptureDownloadRequest request)
{
    const Lifetime life(this);
    const Caught<void> dispatched = co_await caught(dispatchCaptureDownloadRequest(request));
    if (dispatched.isSuccess())
        co_return;
    appLogger().warning(QStringLiteral("[Capture] request dispatch failed"), LogError(dispatched.exceptionOrNull()));
    if (!life || !request.directDownload)
        co_return;
    // Only a background start the popup waits on hears of the failure.
    m_stores->captureCoordinator()->emitActionResult(
        PopupActionResult::failedWith(AppLocalizations::tr(QStringLiteral("downloads.startFailedGeneric")),
                                      std::nullopt, request.operationId, request.preview.rawUrl));
}

QCoro::Task<> AppScaffoldState::dispatchCaptureDownloadRequest(CaptureDownloadRequest request)
{
    const Lifetime life(this);
    // Taken once, before anything is awaited, and handed to both routes, so a proxy setting
    // changed during the dispatch does not affect this request.
    const ProxyRouteSnapshot route = captureProxyRoute(*m_stores->proxy());
    const std::shared_ptr<CaptureDownloadCoordinator> coordinator =
        m_stores->captureCoordinator();
    // This route uses the scaffold's members and so checks the lifetime first. The direct route
    // below needs no such check, as it holds only the shared coordinator.
    const CaptureHomeRoute home = [this, life](CaptureDownloadRequest routed,
                                               ProxyRouteSnapshot proxy) -> QCoro::Task<> {
        if (!life)
            co_return;
        auto routing = routeCaptureDownloadToHome(std::move(routed), proxy);
        co_await std::move(routing);
    };
    const CaptureDirectStart direct = [coordinator](CaptureDownloadRequest started,
                                                    ProxyRouteSnapshot proxy) -> QCoro::Task<bool> {
        auto starting = coordinator->tryStartDirectDownload(std::move(started), proxy);
        co_return co_await std::move(starting);
    };
    // The namespace is spelled out because the plain name would find this member function instead
    // of the free one.
    auto dispatching = korvel::dispatchCaptureDownloadRequest(route, std::move(request), home, direct);
    co_await std::move(dispatching);
}

// Clears the way for the home screen before handing it the request: popup hidden,
// picture-in-picture ended, home shown. Each await may outlast the scaffold, so the lifetime is
// checked again before the next member is used.
QCoro::Task<> AppScaffoldState::routeCaptureDownloadToHome(CaptureDownloadRequest request, ProxyRouteSnapshot route)
{
    const Lifetime life(this);
    if (const std::shared_ptr<FloatingWindow> popup = m_stores->floatingWindow(); popup->isSpawned()) {
        auto hiding = hideCapturePopupWithin(popup, m_timers);
        const bool hidden = co_await std::move(hiding);
        if (!life)
            co_return;
        // A popup that failed to hide or took too long is only logged; the request still goes on
        // to the home screen.
        if (!hidden)
            appLogger().warning(QStringLiteral("[Capture] hide popup before UI fallback failed"));
    }
    auto ending = m_ports.video->endPipSession();
    co_await std::move(ending);
    if (!life)
        co_return;
    auto showing = showHomeScreen(QStringLiteral("[Capture] focus main window failed"));
    QObject* home = co_await std::move(showing);
    if (!life)
        co_return;
    // Throwing, rather than returning, lets runCaptureDownloadRequest see the failure and answer a
    // popup that waits on a direct download.
    if (!home) {
        appLogger().warning(QStringLiteral("[Capture] HomeScreen not mounted for download request"));
        throw StateError(QStringLiteral("HomeScreen unavailable for capture request"));
    }
    // The local variable hides the method of the same name, so the call needs "this->". Missing
    // commands end the request without an error, unlike a missing screen above.
    HomeCommands* commands = this->home();
    if (!commands)
        co_return;
    auto handing = commands->handleCaptureDownloadRequest(std::move(request), route);
    co_await std::move(handing);
}

// Started detached with no caller to receive an exception, so a failure ends here as a warning.
QCoro::Task<> AppScaffoldState::openCapturePlaylist(QString url)
{
    auto opening = showCapturePlaylist(std::move(url));
    const Caught<void> opened = co_await caught(std::move(opening));
    if (opened.isFailure())
        appLogger().warning(QStringLiteral("[Capture] open playlist failed"), LogError(opened.exceptionOrNull()));
}

// Nothing waits for this result, so a missing home screen is logged and the request dropped, where
// the download route throws.
QCoro::Task<> AppScaffoldState::showCapturePlaylist(QString url)
{
    const Lifetime life(this);
    auto ending = m_ports.video->endPipSession();
    co_await std::move(ending);
    if (!life)
        co_return;
    // An open playlist sheet keeps the user where they are.
    if (m_stores->playlistSheets()->count() < 1) {
        // The frame awaited after the navigation lets the tab change take effect before the home
        // screen is looked up.
        navigateToHome();
        auto frame = endOfFrame();
        co_await std::move(frame);
        if (!life)
            co_return;
    }
    // Needed on both paths: with a sheet already open no navigation took place, yet the home
    // screen still has to be there to take the playlist.
    auto waiting = waitForHomeScreen();
    QObject* home = co_await std::move(waiting);
    if (!life)
        co_return;
    if (!home) {
        appLogger().warning(QStringLiteral("[Capture] HomeScreen not mounted for playlist"));
        co_return;
    }
    if (HomeCommands* commands = this->home()) {
        auto opening = commands->handleCapturePlaylistOpen(url);
        co_await std::move(opening);
    }
}

// Compares cleaned absolute paths, so "/a/b/../c.mp4" matches a record that resolves to
// "/a/c.mp4". Records whose file name does not resolve within their save folder are passed over,
// and the first match in list order wins.
std::optional<DownloadEntity> AppScaffoldState::findDownloadBySavedPath(const QString& path) const
{
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const DownloadEntity& download : m_downloads->state().downloads) {
        const std::optional<QString> file = FileUtils::resolvePathWithinRoot(download.filename, download.savePath);
        if (file && QDir::cleanPath(*file) == wanted)
            return download;
    }
    return std::nullopt;
}

// The checks come first and touch no window: an unknown path, a name outside its folder or a
// missing file ends with a warning. Only then is the window shown, picture-in-picture ended and a
// player chosen.
QCoro::Task<> AppScaffoldState::handleCapturePlaySavedFile(QString path)
{
    const Lifetime life(this);
    const std::optional<DownloadEntity> found = findDownloadBySavedPath(path);
    if (!found) {
        appLogger().warning(QStringLiteral("[Capture] PlaySavedFile had no matching download: ") + path);
        co_return;
    }
    const DownloadEntity download = *found;
    // The path checked from here on is rebuilt from the download's own record, not taken from the
    // request.
    const std::optional<QString> file = FileUtils::resolvePathWithinRoot(download.filename, download.savePath);
    if (!file) {
        appLogger().warning(QStringLiteral("[Capture] Refused PlaySavedFile outside its save directory: #")
                            + QString::number(download.id));
        co_return;
    }
    // For a missing file the downloads notifier is asked to check the record again, so the list
    // can catch up with the disk.
    if (!QFileInfo::exists(*file)) {
        m_downloads->revalidateFile(download.id, download.savePath, download.filename);
        appLogger().warning(QStringLiteral("[Capture] PlaySavedFile target missing: ") + *file);
        co_return;
    }
    auto showing = showWindowFor(QStringLiteral("[Capture] focus main window for Play failed"));
    co_await std::move(showing);
    if (!life)
        co_return;
    auto ending = m_ports.video->endPipSession();
    co_await std::move(ending);
    if (!life)
        co_return;
    // Read after the window has been shown. Without a window the width counts as 0, which never
    // fits the panel, so the player screen is used; a width of 1200 fits, 1100 does not.
    const double width = m_window ? m_window->width() : 0;
    const bool panelFits = rightPanelFits(width);
    // layoutContentArea shows the panel only on a panel destination with an empty batch selection,
    // so both are arranged before the detail is opened.
    m_ports.batchSelection->clear();
    m_navigation->navigateToTab(Destination::home);
    if (panelFits) {
        // The detail's own player plays it.
        m_rightPanel->showDetail(download, true);
        co_return;
    }
    // Opening waits for the next frame so that the switch to the home tab goes first. The download
    // is captured by value because this coroutine has ended by then.
    scheduleAfterFrame([this, download] { m_ports.video->openPlayerScreen(download); });
}

} // namespace korvel
