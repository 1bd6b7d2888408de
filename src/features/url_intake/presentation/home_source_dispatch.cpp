/*
 * Decides whether an input opens a picker or sheet or goes on to plain extraction, and runs what
 * follows from the user's choice. The two open...Source methods answer true when the input needs
 * no further handling and false when the caller should go on with extraction. Dialogs get acceptor
 * functions that hold the execution service weakly, so they may outlive the controller. After each
 * await a QPointer and m_disposed are checked before the controller's members are used again.
 */
#include "features/url_intake/presentation/home_download_controller.h"

#include "features/executions/domain/execution_acceptor.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/url_intake/presentation/hero_auto_start_submission.h"
#include "core/utils/async/detach.h"

#include <QPointer>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A listing of at least two media is worth a picker; one is simply extracted.
bool listsSeveralMedia(const SourceBrowseResult& result) {
    if (result.kind != SourceKind::fixedCollection) {
        return false;
    }
    // The reported total wins over the entries of the loaded page, which may be only a part: a
    // total of 40 with 20 entries counts as 40. Without a total, a page with one entry counts as 1
    // and gets no picker.
    const int count = result.totalCount ? *result.totalCount : int(result.page.entries.size());
    return count >= 2;
}

} // namespace

std::optional<TikTokDownloadOptions> HomeDownloadController::tiktokProfile() const {
    return m_ports.settings->tiktokDownloadProfile();
}

HomeDownloadPrompter::PlaylistAccept HomeDownloadController::playlistAcceptor() const {
    // The sheet may hold it past the controller: it carries the service, never `this`.
    return [executions = m_executions](PlaylistExecutionSubmission submission) -> QCoro::Task<bool> {
        // The weak pointer is locked before the first suspension, and the local strong pointer
        // then keeps the acceptor alive until the submission is answered. If the service is gone,
        // the sheet is told false.
        const std::shared_ptr<ExecutionAcceptor> acceptor = executions.lock();
        if (!acceptor) {
            co_return false;
        }
        auto accepting = acceptor->acceptPlaylistExecution(std::move(submission));
        co_return co_await std::move(accepting);
    };
}

HomeDownloadPrompter::SourceAccept HomeDownloadController::sourceAcceptor() const {
    // The dialogs may hold it past the controller: it carries the service, never `this`.
    return [executions = m_executions](SourceBrowseDownloadSubmission submission) -> QCoro::Task<bool> {
        const std::shared_ptr<ExecutionAcceptor> acceptor = executions.lock();
        if (!acceptor) {
            co_return false;
        }
        auto accepting = acceptor->acceptSourceBrowseExecution(std::move(submission), true);
        co_return co_await std::move(accepting);
    };
}

// Gives a null factory when the execution service is gone. Both callers treat null as unsupported,
// so no picker opens whose acceptor could only answer false.
QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> HomeDownloadController::readSourceProbeFactory() {
    if (m_executions.expired()) {
        co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
    }
    auto reading = m_intake.sourceProbes->factory();
    co_return co_await std::move(reading);
}

// True means the input was handled, or the controller went away and the caller should stop. False
// sends the caller on to extraction.
QCoro::Task<bool> HomeDownloadController::openSourcePicker(QString text) {
    QPointer<HomeDownloadController> self(this);
    const SourceInputHint hint = m_classifier.classifySource(text);
    std::shared_ptr<SourceProbeCoordinatorFactory> factory;
    bool supported = false;
    QString failure;
    try {
        auto reading = readSourceProbeFactory();
        factory = co_await std::move(reading);
        // A null factory counts as no support. A lookup that throws leaves supported false too,
        // but also fills failure, so that it can be logged.
        supported = factory && factory->supportsHint(hint);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_disposed) {
        co_return true;
    }
    if (!failure.isNull()) {
        log(LogLevel::warning,
            u"[Source picker] Capability lookup failed; using extractor fallback: "_s + failure);
        co_return false;
    }
    // Support alone is not enough, because only the channel and author kinds have a dialog here. A
    // supported hint of another kind still goes to extraction.
    if (!supported || (hint.sourceKind != SourceKind::channel && hint.sourceKind != SourceKind::author)) {
        co_return false;
    }
    if (hint.sourceKind == SourceKind::channel) {
        auto showing = m_prompter->showSourceChannelDialog(text, tiktokProfile(), sourceAcceptor());
        co_await std::move(showing);
    } else {
        auto showing = m_prompter->showSourceAuthorDialog(text, tiktokProfile(), sourceAcceptor());
        co_await std::move(showing);
    }
    // Reached once the dialog has closed, so the caller waits for as long as the picker is open.
    co_return true;
}

QCoro::Task<bool> HomeDownloadController::openGenericMultiItemSourceIfNeeded(QString url) {
    // A second request during a probe counts as handled, so the caller does not start an
    // extraction beside it.
    if (m_genericSourceProbeInFlight) {
        toast(ToastKind::info, u"home.extractionInProgress"_s);
        co_return true;
    }
    QPointer<HomeDownloadController> self(this);
    // Set before the first await, since another call can run as soon as this one suspends.
    m_genericSourceProbeInFlight = true;
    std::optional<SourceBrowseResult> listing;
    bool probed = false;
    QString failure;
    try {
        auto reading = readSourceProbeFactory();
        const std::shared_ptr<SourceProbeCoordinatorFactory> factory = co_await std::move(reading);
        // The wait for the factory may have outlasted the controller, and then no probe is
        // started. The url is classified by the same factory that would have to probe it.
        if (self && !m_disposed && factory && factory->supportsHint(factory->classify(url))) {
            const std::shared_ptr<SourceProbeCoordinator> coordinator = factory->create();
            auto probing = coordinator->probe(url);
            const SourceProbeOutcome outcome = co_await std::move(probing);
            listing = outcome.result;
            probed = true;
            if (outcome.error)
                failure = errorText(outcome.error);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // With the controller destroyed there is no flag left to clear. When it is only disposed, the
    // object still exists and the flag is reset below.
    if (!self) {
        co_return true;
    }
    if (m_disposed) {
        m_genericSourceProbeInFlight = false;
        co_return true;
    }
    if (!failure.isNull()) {
        log(LogLevel::warning,
            u"[Source picker] Generic shape probe failed; using extractor fallback: "_s + failure);
    }
    // No probe, no listing or fewer than two media all end the same way. The flag is cleared
    // before returning false, or later inputs would be turned away as still in progress.
    if (!probed || !listing || !listsSeveralMedia(*listing)) {
        m_genericSourceProbeInFlight = false;
        co_return false;
    }
    auto showing = m_prompter->showSourceSearchDialog(url, tiktokProfile(), sourceAcceptor(), listing);
    co_await std::move(showing);
    // The flag stays set while the dialog is open, so another input meanwhile gets the toast and
    // not a second dialog.
    if (self) {
        m_genericSourceProbeInFlight = false;
    }
    co_return true;
}

QCoro::Task<> HomeDownloadController::openPlaylistSheet(QString url, StartDownloadOptions options) {
    QPointer<HomeDownloadController> self(this);
    // The lease counts this sheet as open for as long as it shows. It is released right after the
    // sheet closes, so the download started below does not count as an open sheet.
    PlaylistSheetOpenCount::Lease sheet = m_intake.playlistSheets->open();
    auto showing = m_prompter->showPlaylistSheet(url, options.deferPlaylistPrimaryAnalysis, playlistAcceptor());
    const std::optional<PlaylistSingleVideoChoice> single = co_await std::move(showing);
    sheet.reset();
    // An empty choice means the sheet closed without picking a single video, and there is nothing
    // more to start here.
    if (!self || m_disposed || !single) {
        co_return;
    }
    const ActivePresetState state = ActivePresetState::automaticFor(single->preset);
    // A deferred sheet hands the video to the execution service as a submission. If that service
    // is gone, even a deferred choice takes the ordinary start below.
    if (options.deferPlaylistPrimaryAnalysis && !m_executions.expired()) {
        const SettingsState settings = m_ports.settings->settings();
        const std::optional<SourceBrowseDownloadSubmission> submission =
            heroAutoStartSubmission(m_classifier, settings.downloadPath, single->url, state);
        if (submission) {
            auto accepting = acceptHeroSubmission(*submission, single->url);
            co_await std::move(accepting);
        }
        co_return;
    }
    // startDownload is given options but no URL, so the field must hold the chosen video first.
    setUrlText(single->url);
    StartDownloadOptions next;
    // The options are copied one by one into a fresh object. The deferral is left out, and the
    // preset chosen in the sheet becomes the override.
    next.presetOverride = state;
    next.onBackgroundExtraction = options.onBackgroundExtraction;
    next.suppressInteractiveFallback = options.suppressInteractiveFallback;
    next.proxyRoute = options.proxyRoute;
    auto starting = startDownload(std::move(next));
    co_await std::move(starting);
}

SearchSheetCallbacks HomeDownloadController::searchSheetCallbacks() {
    QPointer<HomeDownloadController> self(this);
    // Every callback asks this first, since the sheet can call back after the controller was
    // disposed or destroyed.
    const auto live = [self] { return self && !self->m_disposed; };
    SearchSheetCallbacks callbacks;
    callbacks.onVideoSelected = [self, live](QString url) {
        if (!live()) {
            return;
        }
        self->setUrlText(url);
        // The callback cannot await, so the task is detached, with the controller as its context
        // object.
        detach(self->startDownload(), self.data());
    };
    // A picker opens above the sheet, which stays open below it.
    callbacks.onYouTubeChannelSelected = [self, live](QString url) {
        if (live()) {
            detach(self->m_prompter->showSourceChannelDialog(url, self->tiktokProfile(), self->sourceAcceptor()),
                   self.data());
        }
    };
    // One function serves both TikTok and Instagram authors, because the dialog is given the
    // author's URL and nothing about the platform.
    const SearchSheetCallbacks::Pick author = [self, live](QString url) {
        if (live()) {
            detach(self->m_prompter->showSourceAuthorDialog(url, self->tiktokProfile(), self->sourceAcceptor()),
                   self.data());
        }
    };
    callbacks.onTikTokAuthorSelected = author;
    callbacks.onInstagramAuthorSelected = author;
    return callbacks;
}

QCoro::Task<> HomeDownloadController::runSearchSheet(QString text) {
    SearchSheetCallbacks callbacks = searchSheetCallbacks();
    auto showing = m_prompter->showSearchSheet(text, std::move(callbacks));
    co_await std::move(showing);
}

// Improves the provisional title, thumbnail and uploader if a preview can be had. A failure is
// logged at debug level only and shows the user nothing.
QCoro::Task<> HomeDownloadController::enrichProvisionalMetadata(QString url) {
    QPointer<HomeDownloadController> self(this);
    std::optional<VideoPreview> preview;
    QString failure;
    try {
        auto fetching = m_ports.previews->fetch(url);
        preview = co_await std::move(fetching);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_disposed) {
        co_return;
    }
    if (!failure.isNull()) {
        log(LogLevel::debug, u"Failed to enrich provisional metadata for "_s + url + u": "_s + failure);
        co_return;
    }
    // A preview can exist without fetched metadata. Passing that on could put placeholder values
    // over what is already shown, so it is dropped.
    if (!preview || !preview->hasFetchedMetadata) {
        co_return;
    }
    m_extraction->updateProvisionalMetadata(preview->thumbnailUrl, preview->title, preview->uploader, url,
                                            true);
}

// No factory is cached in this class: readSourceProbeFactory asks sourceProbes each time, so
// invalidating there is enough for the next probe. One already running keeps the factory pointer
// it holds.
void HomeDownloadController::invalidateSourceProbeFactory() {
    m_intake.sourceProbes->invalidate();
}

} // namespace korvel
