/*
 * Routes a classified home input to the surface that suits it. The bool that dispatch() gives back
 * steers the caller: true means the request ends here, false sends it on to extraction as one
 * medium. Picks come back along two paths: through the URL field and m_startField, or as
 * submissions to the execution acceptor. Dialogs and probes suspend for as long as they like, so
 * coroutines that touch members afterwards take a Lifetime of this object beforehand, and test it
 * before m_flow, which is itself a member.
 */
#include "features/url_intake/presentation/source_dispatch.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/url_normalizer.h"
#include "core/utils/url/validators.h"
#include "features/executions/domain/execution_acceptor.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/url_intake/presentation/hero_auto_start_submission.h"


namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A listing of at least two media is worth a picker; one is simply extracted.
bool listsSeveralMedia(const SourceBrowseResult& result) {
    if (result.kind != SourceKind::fixedCollection) {
        return false;
    }
    // A known total wins over the entries at hand: a total of 40 with 20 entries on the first page
    // counts as 40. Without a total, a page with one entry counts as 1 and gets no picker.
    const int count = result.totalCount ? *result.totalCount : int(result.page.entries.size());
    return count >= 2;
}

} // namespace

// The start reports, the field and the classifier are kept by reference, so their owner must keep
// them alive as long as this object. The shared ports need no such care.
SourceDispatch::SourceDispatch(RoadPorts ports, std::shared_ptr<ExecutionAcceptor> executions,
                               std::shared_ptr<IntakePrompter> prompter, std::shared_ptr<SourceProbes> probes,
                               std::shared_ptr<PlaylistSheetOpenCount> playlistSheets, StartReports& starts,
                               UrlField& field, const UrlClassifierService& classifier, Lifetime flow,
                               StartField startField, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
    , m_prompter(std::move(prompter))
    , m_probes(std::move(probes))
    , m_playlistSheets(std::move(playlistSheets))
    , m_starts(starts)
    , m_field(field)
    , m_classifier(classifier)
    , m_flow(std::move(flow))
    , m_startField(std::move(startField))
    , m_executions(requiredPort(std::move(executions), "SourceDispatch", "ExecutionAcceptor")) {}

// Asked afresh at each use instead of being remembered, so a change in the acceptor takes effect
// at the next input.
bool SourceDispatch::acceptsExecutions() const { return m_executions->storesExecutions(); }

void SourceDispatch::log(LogLevel level, const QString& line) const { m_ports.reports->log(level, line); }

std::optional<TikTokDownloadOptions> SourceDispatch::tiktokProfile() const {
    return m_ports.settings->tiktokDownloadProfile();
}

QCoro::Task<bool> SourceDispatch::dispatch(ClassifiedLink classified, StartDownloadOptions options,
                                           bool background) {
    // The reference points into the coroutine's own parameter and therefore stays valid across the
    // awaits below. Moving the hint out for a channel leaves the link intact.
    const QString& input = classified.link;
    switch (classified.kind()) {
    case SmartInputType::empty:
        // A background request with nothing in it still counts as handled, but must not draw
        // attention to the field.
        if (!background) {
            m_prompter->requestUrlAttention();
        }
        co_return true;
    case SmartInputType::multipleUrls:
        m_prompter->openBatchImport(input);
        co_return true;
    case SmartInputType::searchKeyword: {
        auto showing = m_prompter->showSearchSheet(input, searchSheetCallbacks());
        co_await std::move(showing);
        co_return true;
    }
    // The picker may decline, for instance when no adapter supports the hint. Its false is passed
    // on, and the channel link then goes to extraction.
    case SmartInputType::channel: {
        auto opening = openSourcePicker(input, std::move(classified.hint));
        co_return co_await std::move(opening);
    }
    // A playlist on a platform other than YouTube also goes to extraction, whether or not
    // executions are stored.
    case SmartInputType::playlist:
        // Without playlist executions a playlist is extracted like single media.
        if (acceptsExecutions() && PlatformDetector::detectPlatform(input) == VideoPlatform::youtube) {
            auto opening = openPlaylistSheet(input, std::move(options));
            co_await std::move(opening);
            co_return true;
        }
        co_return false;
    // An unknown page is probed first. It stays here when the probe lists at least two media, and
    // otherwise goes on to the extractor.
    case SmartInputType::unsupportedUrl: {
        auto probing = openGenericMultiItemSourceIfNeeded(input);
        co_return co_await std::move(probing);
    }
    case SmartInputType::singleVideo:
        co_return false;
    }
    // A kind without a case above is treated as single media. The line is needed because a
    // coroutine with a result must not run off its end.
    co_return false;
}

QCoro::Task<> SourceDispatch::acceptHeroSubmission(SourceBrowseDownloadSubmission submission, QString link) {
    const Lifetime life(this);
    m_starts.report(HomeStartEvent::foregroundBegun);
    auto accepting = m_executions->acceptSourceBrowseExecution(std::move(submission), false);
    const bool accepted = co_await std::move(accepting);
    // After a refusal the field keeps its link, so the person can try again, and no
    // submissionAccepted follows.
    if (!life || !m_flow || !accepted) {
        co_return;
    }
    // The person may have typed another link during the await. Only the submitted one is cleared,
    // while the acceptance below is reported either way.
    if (UrlNormalizer::same(m_field.text(), link)) {
        m_field.setText(QString());
    }
    m_starts.report(HomeStartEvent::submissionAccepted);
}

IntakePrompter::PlaylistAccept SourceDispatch::playlistAcceptor() const {
    // The sheet may hold it past the flows: it carries the service, never `this`.
    return [executions = m_executions](PlaylistExecutionSubmission submission) -> QCoro::Task<bool> {
        // The capture is read before the first suspension. It lives in the closure and not in the
        // coroutine's frame, so code added after the await must not rely on it.
        auto accepting = executions->acceptPlaylistExecution(std::move(submission));
        co_return co_await std::move(accepting);
    };
}

IntakePrompter::SourceAccept SourceDispatch::sourceAcceptor() const {
    // The dialogs may hold it past the flows: it carries the service, never `this`.
    return [executions = m_executions](SourceBrowseDownloadSubmission submission) -> QCoro::Task<bool> {
        auto accepting = executions->acceptSourceBrowseExecution(std::move(submission), true);
        co_return co_await std::move(accepting);
    };
}

QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> SourceDispatch::readSourceProbeFactory() {
    if (!acceptsExecutions()) {
        // Callers treat the null factory like one that supports nothing, which leads them to
        // extraction instead of an error.
        co_return std::shared_ptr<SourceProbeCoordinatorFactory>();
    }
    auto reading = m_probes->factory();
    co_return co_await std::move(reading);
}

void SourceDispatch::invalidateSourceProbeFactory() { m_probes->invalidate(); }

QCoro::Task<bool> SourceDispatch::openSourcePicker(QString text, SourceInputHint hint) {
    const Lifetime life(this);
    auto reading = caught(readSourceProbeFactory());
    const Caught<std::shared_ptr<SourceProbeCoordinatorFactory>> factory = co_await std::move(reading);
    // Once the flows have ended, true keeps the caller from extracting for a screen that is gone.
    if (!life || !m_flow) {
        co_return true;
    }
    // dataOrThrow() raises a failed lookup again inside the guarded call, so that failure and one
    // thrown by supportsHint() share the warning below. A null factory is no failure: it gives
    // false and goes to extraction without a log line.
    const Result<bool> supported = runCatchingSync([&factory, &hint] {
        const auto& adapters = factory.dataOrThrow();
        return adapters && adapters->supportsHint(hint);
    });
    if (supported.isFailure()) {
        log(LogLevel::warning, u"[Source picker] Capability lookup failed; using extractor fallback: "_s
                                   + errorText(supported.exceptionOrNull()));
        co_return false;
    }
    if (!supported.dataOrThrow() || (hint.sourceKind != SourceKind::channel && hint.sourceKind != SourceKind::author)) {
        co_return false;
    }
    auto showing = hint.sourceKind == SourceKind::channel
                       ? m_prompter->showSourceChannelDialog(text, tiktokProfile(), sourceAcceptor())
                       : m_prompter->showSourceAuthorDialog(text, tiktokProfile(), sourceAcceptor());
    co_await std::move(showing);
    co_return true;
}

QCoro::Task<std::optional<SourceProbeOutcome>> SourceDispatch::probeGenericListing(QString url) {
    const Lifetime life(this);
    auto reading = readSourceProbeFactory();
    const std::shared_ptr<SourceProbeCoordinatorFactory> factory = co_await std::move(reading);
    // An ended flow and an unsupported URL both give no outcome. The caller tells them apart with
    // its own lifetime checks.
    if (!life || !m_flow || !factory || !factory->supportsHint(factory->classify(url))) {
        co_return std::nullopt;
    }
    // The local pointer keeps the coordinator alive until its probe has finished.
    const std::shared_ptr<SourceProbeCoordinator> coordinator = factory->create();
    auto probing = coordinator->probe(url);
    co_return co_await std::move(probing);
}

QCoro::Task<bool> SourceDispatch::openGenericMultiItemSourceIfNeeded(QString url) {
    // One probe runs at a time, and the flag stays set while its dialog shows. A second unknown
    // link meanwhile gets the notice and counts as handled, so it is neither probed nor extracted.
    if (m_genericProbeInFlight) {
        if (m_flow) {
            m_ports.notices->toast(ToastKind::info, u"home.extractionInProgress"_s);
        }
        co_return true;
    }
    const Lifetime life(this);
    m_genericProbeInFlight = true;
    // caught() turns an exception of the probe into a value, so the code below still runs and
    // clears the flag after a failure.
    auto probing = caught(probeGenericListing(url));
    const Caught<std::optional<SourceProbeOutcome>> outcome = co_await std::move(probing);
    // With the object gone the flag is gone too and must not be written. When only the flows have
    // ended, it is still cleared.
    if (!life) {
        co_return true;
    }
    if (!m_flow) {
        m_genericProbeInFlight = false;
        co_return true;
    }
    // A probe can fail in two ways: by throwing, or by returning an outcome that carries an error.
    // Both end up in this one pointer.
    const std::exception_ptr error =
        outcome.isFailure() ? outcome.exceptionOrNull() : (outcome.dataOrThrow() ? outcome.dataOrThrow()->error : nullptr);
    if (error) {
        log(LogLevel::warning,
            u"[Source picker] Generic shape probe failed; using extractor fallback: "_s + errorText(error));
    }
    // An error alone does not end the attempt: an outcome holding both an error and a listing of
    // several media still opens the picker.
    const std::optional<SourceBrowseResult> listing =
        outcome.isSuccess() && outcome.dataOrThrow() ? outcome.dataOrThrow()->result : std::nullopt;
    if (!listing || !listsSeveralMedia(*listing)) {
        m_genericProbeInFlight = false;
        co_return false;
    }
    // The dialog receives the listing already probed.
    auto showing = m_prompter->showSourceSearchDialog(url, tiktokProfile(), sourceAcceptor(), listing);
    co_await std::move(showing);
    if (life) {
        m_genericProbeInFlight = false;
    }
    co_return true;
}

QCoro::Task<> SourceDispatch::openPlaylistSheet(QString url, StartDownloadOptions options) {
    const Lifetime life(this);
    PlaylistSheetOpenCount::Lease sheet = m_playlistSheets->open();
    auto showing = m_prompter->showPlaylistSheet(url, options.deferPlaylistPrimaryAnalysis, playlistAcceptor());
    const std::optional<PlaylistSingleVideoChoice> single = co_await std::move(showing);
    // Released before the checks, so the sheet stops counting as open even when the flows ended or
    // nothing was picked, and before the pick starts anything.
    sheet.reset();
    if (!life || !m_flow || !single) {
        co_return;
    }
    const ActivePresetState state = ActivePresetState::automaticFor(single->preset);
    // The pick becomes a hero submission only when the sheet's analysis was deferred and
    // executions are stored. In the other cases it goes through the field, like a link typed
    // there.
    if (!options.deferPlaylistPrimaryAnalysis || !acceptsExecutions()) {
        // Set before the start, because m_startField takes its link from the field.
        m_field.setText(single->url);
        // Fresh options carry over only what still applies to the single video. The sheet's preset
        // replaces any override the playlist request came with.
        StartDownloadOptions next;
        next.presetOverride = state;
        next.onBackgroundExtraction = options.onBackgroundExtraction;
        next.suppressInteractiveFallback = options.suppressInteractiveFallback;
        next.proxyRoute = options.proxyRoute;
        auto starting = m_startField(std::move(next));
        co_await std::move(starting);
        co_return;
    }
    // The folder the header's own start falls back on. Only the header defers the sheet's
    // analysis, and its checks made the system's download folder or replaced a gone one
    // before the sheet opened: read now, the setting holds any folder picked in its place.
    const QString folder = downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths());
    // The sheet's pick comes as it was listed: normalised and classified here, as the header does its own.
    const QString link = Validators::normalizeDownloadableInput(single->url.trimmed());
    const std::optional<SourceBrowseDownloadSubmission> submission =
        heroAutoStartSubmission(link, m_classifier.classifySource(link), folder, state);
    if (submission) {
        auto accepting = acceptHeroSubmission(*submission, link);
        co_await std::move(accepting);
    }
}

SearchSheetCallbacks SourceDispatch::searchSheetCallbacks() {
    // The sheet may call back after this object is gone. The copied Lifetime is tested first
    // because reading m_flow goes through `this`.
    const auto live = [this, life = Lifetime(this)] { return life && m_flow; };
    SearchSheetCallbacks callbacks;
    callbacks.onVideoSelected = [this, live](QString url) {
        if (!live()) {
            return;
        }
        m_field.setText(url);
        // The callback is synchronous and cannot await, so the start runs detached.
        detach(m_startField({}), this);
    };
    // A picker opens above the sheet, which stays open below it.
    callbacks.onYouTubeChannelSelected = [this, live](QString url) {
        if (live()) {
            detach(m_prompter->showSourceChannelDialog(url, tiktokProfile(), sourceAcceptor()), this);
        }
    };
    // TikTok and Instagram authors open the same dialog and share one callback. The TikTok profile
    // is read when the pick is made, not when the sheet opens.
    const SearchSheetCallbacks::Pick author = [this, live](QString url) {
        if (live()) {
            detach(m_prompter->showSourceAuthorDialog(url, tiktokProfile(), sourceAcceptor()), this);
        }
    };
    callbacks.onTikTokAuthorSelected = author;
    callbacks.onInstagramAuthorSelected = author;
    return callbacks;
}

} // namespace korvel
