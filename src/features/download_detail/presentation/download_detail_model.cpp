/*
 * Keeps the right panel's view of one download in step with its sources. List changes go through
 * `refresh`, which merges the listed row, the texts read from storage and the live byte counts
 * into one shown row, picks the body for it, and renews the failure views before building the
 * card. Progress reports, clock ticks and encode reports take a shorter way and rebuild the card
 * alone. Button presses come back through `trigger`, which starts the matching action as a
 * detached coroutine. Coroutines and deferred callbacks that use the model again check first that
 * it still lives.
 */
#include "features/download_detail/presentation/download_detail_model.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/network/state_cell.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/download_detail/presentation/detail_download_actions.h"
#include "features/download_detail/domain/detail_processing.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/network_settings_opener.h"
#include "features/download_detail/presentation/shown_detail_panel.h"
#include "features/download_detail/presentation/source_login_retry.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/presentation/processing_ticker.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/incidents/domain/incident_screen_ports.h"
#include "features/incidents/presentation/failure_advice_model.h"
#include "features/incidents/presentation/support_failure_section_model.h"

namespace korvel {

namespace {

// A retry from the failure card, remembered with its advice so that a
// refused retry forgets the card's record again.
QCoro::Task<> retryDetailFromCard(std::shared_ptr<DetailDownloadActions> actions,
                                  std::shared_ptr<AdviceRetryLog> advice, QPointer<QObject> view,
                                  DownloadEntity row, std::optional<QString> adviceId) {
    const std::optional<DownloadErrorCode> code = DownloadErrorCodeX::fromStoredMessage(row.errorMessage);
    // The card's record needs all three: the log, the advice shown and a known error code. Without
    // one of them the retry still runs, unrecorded.
    const bool tracked = advice && adviceId && code;
    const QString key = buildDownloadTelemetryKey(row.createdAt, row.id);
    // Recorded before the retry is awaited, so the record is there while the retry runs; a refusal
    // takes it back below.
    if (tracked)
        advice->cardRetried(row.id, *adviceId, key, toString(*code));
    const bool accepted = co_await actions->retry(view, row.id, RetrySource::card, adviceId);
    if (!accepted && tracked)
        advice->cardRetryRefused(row.id);
}

} // namespace

DownloadDetailModel::Deps DownloadDetailModel::required(Deps deps) {
    constexpr const char* owner = "DownloadDetailModel";
    requiredPort(deps.downloads, owner, "downloads");
    requiredPort(deps.actions, owner, "download actions");
    requiredPort(deps.liveProgress, owner, "live progress");
    requiredPort(deps.encodes, owner, "encode progress");
    requiredPort(deps.clock, owner, "clock");
    requiredPort(deps.timers, owner, "timers");
    requiredPort(deps.failureViews, owner, "failure views");
    requiredPort(deps.panel, owner, "panel");
    requiredPort(deps.networkSettings, owner, "network settings");
    requiredPort(deps.frames, owner, "end of frame");
    requiredPort(deps.signIn, owner, "site sign-in");
    requiredPort(deps.stored, owner, "stored rows");
    return deps;
}

// The sources are connected before the first `refresh`, so a change that comes during it is not
// missed. Until the list holds the row, the entity passed in is what the card shows.
DownloadDetailModel::DownloadDetailModel(Deps deps, DownloadEntity download, QObject* parent)
    : DetailCardModel(parent)
    , m_deps(required(std::move(deps)))
    , m_row(std::move(download)) {
    connect(m_deps.downloads.get(), &StateNotifierBase::stateChanged, this, &DownloadDetailModel::refresh);
    m_progressListener = m_deps.liveProgress->addListener([this] { onLiveProgress(); });
    m_ticker = new ProcessingTicker(m_deps.timers, this);
    connect(m_ticker, &ProcessingTicker::tick, this, &DownloadDetailModel::rebuildCard);
    // Reports come for any download's encode, and just the processing card draws them, so other
    // bodies skip the rebuild.
    connect(m_deps.encodes.get(), &MediaOutputProgress::reportsChanged, this, [this] {
        if (m_body == DetailBody::processing)
            rebuildCard();
    });
    refresh();
}

// The registry's callback holds a bare `this` and would be called on a destroyed model if it
// stayed. The signal connections need no such step, as Qt drops them with the object.
DownloadDetailModel::~DownloadDetailModel() { m_deps.liveProgress->removeListener(m_progressListener); }

// Returns false when there is no snapshot or when it matches the row, which spares a rebuild. For
// a row at 100 of 400 bytes, a snapshot of 150 of 400 is copied over and gives true; the same
// snapshot again gives false.
bool DownloadDetailModel::overlayLiveProgress() {
    const std::optional<DownloadProgressSnapshot> live = m_deps.liveProgress->snapshotFor(m_row.id);
    if (!live || (live->downloadedBytes == m_row.downloadedBytes && live->totalBytes == m_row.totalBytes &&
                  live->speed == m_row.speed))
        return false;
    m_row.downloadedBytes = live->downloadedBytes;
    m_row.totalBytes = live->totalBytes;
    m_row.speed = live->speed;
    return true;
}

// Every progress report of any download reaches here: only a change of this
// row's counts rebuilds the card, and no list is walked.
void DownloadDetailModel::onLiveProgress() {
    if (overlayLiveProgress())
        rebuildCard();
}

// An absent title and an empty one both fall back to the file name.
QString DownloadDetailModel::headerTitle() const {
    const QString title = m_row.title.value_or(QString());
    return title.isEmpty() ? m_row.filename : title;
}

void DownloadDetailModel::refresh() {
    const DownloadsState& state = m_deps.downloads->state();
    const auto found = std::find_if(state.downloads.begin(), state.downloads.end(),
                                    [this](const DownloadEntity& row) { return row.id == m_row.id; });
    if (found == state.downloads.end()) {
        // A row missing from the list counts as deleted only if it was there before. One that has
        // never been listed keeps its card, built from the entity given at construction.
        if (m_rowSeen)
            closeDeletedRow();
        else
            rebuildCard();
        return;
    }
    m_rowSeen = true;
    // The stored row is read only when the listed record differs from the last one.
    // `readStoredRow` calls `refresh` again when it finishes, and this comparison keeps that call
    // from starting another read without end.
    if (m_listed != *found) {
        m_listed = *found;
        detach(readStoredRow(), this);
    }
    // While a new read is under way, the texts of the previous one are still used; before the
    // first read ends, the listed row is shown as it is.
    const DownloadEntity shown = m_stored ? ListedDownload::withStoredTexts(*found, *m_stored) : *found;
    m_row = DownloadListHelpers::displayedDownload(shown, state.waitingForSlotIds.contains(m_row.id));
    // The row has just been replaced by the listed one, so the live counts have to be laid over it
    // again, or the card would fall back to the older numbers.
    overlayLiveProgress();
    m_body = routeDetailBody(m_row.status, state.isFileMissing(m_row.id));
    // Has to come before the card is built: `failedFacts` reads the advice, cookies and sign-in
    // answer that this call renews.
    followFailure();
    rebuildCard();
}

FailedCardFacts DownloadDetailModel::failedFacts() const {
    FailedCardFacts facts;
    facts.recovery = DownloadRecoveryPresentation::recoveryFor(m_row);
    // False also while no sign-in answer is held, as after a failed lookup.
    facts.signInSuppressed = m_signInSuppressed && m_signInSuppressed->state();
    // A kept sign-in for the site means the one the download used has run out.
    if (m_cookies && m_cookies->value()) {
        // Both names are lowered before comparing, so a cookie stored as "YouTube" matches a
        // platform named "youtube".
        const QString platform = name(facts.recovery.platform).toLower();
        facts.cookieExpired = std::any_of(m_cookies->value()->begin(), m_cookies->value()->end(),
                                          [&platform](const PlatformCookie& cookie) {
                                              return cookie.platform.toLower() == platform;
                                          });
    }
    // An advice model without an id has no advice to show yet, so its texts are left out. The
    // offer of a person below does not depend on the id.
    if (m_advice && !m_advice->adviceId().isEmpty()) {
        facts.adviceId = m_advice->adviceId();
        facts.adviceText = m_advice->adviceText();
        facts.adviceShowMeHow = m_advice->showMeHow();
    }
    facts.advicePerson = m_advice && m_advice->offersPerson();
    return facts;
}

void DownloadDetailModel::rebuildCard() {
    if (m_body == DetailBody::failed) {
        m_card = failedCardFor(m_row, failedFacts());
    } else if (m_body == DetailBody::processing) {
        // The processing line depends on the waiting state, the start time, the clock and the
        // encode's report, so it is worked out anew at each rebuild. The ticker runs only while
        // that state says time is counting.
        const ProcessingState state{m_deps.downloads->state().waitingForSlotIds.contains(m_row.id),
                                    m_deps.downloads->postProcessStartedAt(m_row.id), m_row.id};
        const std::optional<MediaOutputProgressEntry> encode = m_deps.encodes->of(m_row.id);
        const ProcessingCardLine line = processingCardLine(state, m_deps.clock->now(), encode);
        m_card = statusCardFor(m_body, m_row, line.subtitle, line.fraction);
        if (m_ticker)
            m_ticker->sync(state.ticks());
    } else {
        m_card = statusCardFor(m_body, m_row);
    }
    // Leaving the processing body stops the ticker, which would otherwise keep rebuilding a card
    // that shows no time.
    if (m_ticker && m_body != DetailBody::processing)
        m_ticker->sync(false);
    Q_EMIT changed();
}

// The advice, the sign-in answer and the support section of the failure
// shown now; none while the row has not failed.
void DownloadDetailModel::followFailure() {
    // A failure without a message gives an empty key, which still differs from no key at all. So a
    // row that fails with no text gets its views, and one that resumes goes back to no key and
    // loses them. The same text seen again while the row stays failed keeps the views it has.
    const std::optional<QString> key =
        m_body == DetailBody::failed ? std::optional(m_row.errorMessage.value_or(QString())) : std::nullopt;
    if (key == m_failureKey)
        return;
    m_failureKey = key;
    // Both are guarded pointers, so they turn null on deletion and the getters give null until new
    // views are made.
    delete m_advice;
    delete m_support;
    m_signInSuppressed.reset();
    m_cookies.reset();
    if (key) {
        try {
            // The cookies and the sign-in answer are fetched first because `failedCardTakesAdvice`
            // is asked with `failedFacts`, which reads both. A throw part way leaves in place what
            // was already made.
            if (DownloadRecoveryPresentation::recoveryFor(m_row).offersSignIn) {
                m_cookies = m_deps.failureViews->platformCookies();
                connect(&m_cookies->settled(), &FlightSignal::done, this, &DownloadDetailModel::rebuildCard);
            }
            m_signInSuppressed = m_deps.failureViews->signInSuppressed(m_row.id);
            connect(m_signInSuppressed.get(), &StateNotifierBase::stateChanged, this, &DownloadDetailModel::rebuildCard);
            if (failedCardTakesAdvice(m_row, failedFacts())) {
                m_advice = m_deps.failureViews->createAdvice(m_row, this);
                connect(m_advice, &FailureAdviceModel::changed, this, &DownloadDetailModel::rebuildCard);
            }
            m_support = m_deps.failureViews->createSupportSection(m_row, this);
        } catch (...) {
            // Without the incident sources the card stands alone.
            appLogger().debug(QStringLiteral("Failure views unavailable: ") + errorText(std::current_exception()));
        }
    }
    // Sent for dropped views as well as new ones, so that bindings let go of the deleted models.
    Q_EMIT failureViewsChanged();
}

// Puts the closing off to the end of the frame. The flag keeps further list changes in the same
// frame from scheduling it twice. By then the panel may show another download, so it is closed
// only if it still shows this one.
void DownloadDetailModel::closeDeletedRow() {
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    const Lifetime life(this);
    const auto close = [this, life] {
        if (!life)
            return;
        m_closeScheduled = false;
        if (m_deps.panel->shownDownloadId() == m_row.id)
            m_deps.panel->closePanel();
    };
    m_deps.frames->afterFrame(close);
}

bool DownloadDetailModel::showsAdviceMarker() const {
    return m_body == DetailBody::failed && m_advice && !m_advice->adviceId().isEmpty();
}

bool DownloadDetailModel::showsSameErrorLine() const {
    return m_body == DetailBody::failed && m_advice && m_advice->sameErrorLine();
}

// The index refers to the card as it stands now, and one outside its actions is ignored. Actions
// that need no caller or take another path are dealt with first; the switch starts the rest.
void DownloadDetailModel::trigger(int index, QObject* view) {
    if (index < 0 || index >= m_card.actions.size())
        return;
    const DetailAction action = m_card.actions[index].action;
    if (action == DetailAction::networkSettings) {
        m_deps.networkSettings->openNetworkSettings();
        return;
    }
    if (action == DetailAction::showMeHow) {
        if (m_advice)
            m_advice->openHelp();
        return;
    }
    if (action == DetailAction::remove || action == DetailAction::removeFromList) {
        // The callback holds the panel by shared pointer and not this model, so it can still close
        // the panel after the model is gone.
        detach(m_deps.actions->remove(QPointer<QObject>(view), m_row, [panel = m_deps.panel] { panel->closePanel(); }),
               this);
        return;
    }
    if (action == DetailAction::signIn) {
        detach(signInAndRetry(QPointer<QObject>(view)), this);
        return;
    }
    const QPointer<QObject> caller(view);
    DetailDownloadActions& actions = *m_deps.actions;
    const qint64 id = m_row.id;
    switch (action) {
    case DetailAction::cancel: detach(actions.cancel(caller, id), this); break;
    case DetailAction::pause: detach(actions.pause(caller, id), this); break;
    case DetailAction::resume: detach(actions.resume(caller, id), this); break;
    // Goes straight to the actions and, unlike `retry` below, leaves no record of the advice.
    case DetailAction::redownload: detach(actions.retry(caller, id, RetrySource::card), this); break;
    case DetailAction::recapture:
    case DetailAction::recoverFile: detach(actions.recoverMissingFile(caller, m_row), this); break;
    case DetailAction::openBrowser: detach(actions.openInBrowser(caller, m_row), this); break;
    case DetailAction::retry: {
        std::shared_ptr<AdviceRetryLog> advice;
        if (m_advice) {
            // If the log can't be had, `advice` stays null and the retry goes ahead untracked.
            try {
                advice = m_deps.failureViews->advice();
            } catch (...) {
                appLogger().debug(QStringLiteral("Card retry untracked: ") + errorText(std::current_exception()));
            }
        }
        detach(retryDetailFromCard(m_deps.actions, advice, caller, m_row, failedFacts().adviceId), this);
        break;
    }
    // The first five have returned above. `chooseOptions` does nothing on a download's card.
    case DetailAction::signIn:
    case DetailAction::showMeHow:
    case DetailAction::networkSettings:
    case DetailAction::remove:
    case DetailAction::removeFromList:
    case DetailAction::chooseOptions:
        break;
    }
}

QCoro::Task<> DownloadDetailModel::signInAndRetry(QPointer<QObject> view) {
    const Lifetime life(this);
    const std::shared_ptr<DetailDownloadActions> actions = m_deps.actions;
    const qint64 id = m_row.id;
    // The closure holds copies of the actions, view and id, not the model, so the retry can run
    // after the model has gone. It does depend on the view: once that is destroyed, nothing is
    // retried.
    SourceLoginRetry::Retry retry = [actions, view, id]() -> QCoro::Task<> {
        if (view)
            co_await actions->retry(view, id, RetrySource::card);
    };
    // The key tells this sign-in from those of other items: download 42 gives "download:42".
    const std::optional<QString> failure = co_await m_deps.signIn->run(
        view, QStringLiteral("download:") + QString::number(id), m_row.browserUrl(), std::move(retry));
    if (life && failure)
        Q_EMIT failed(*failure);
}

QCoro::Task<> DownloadDetailModel::readStoredRow() {
    const Lifetime life(this);
    const std::shared_ptr<StoredDownloadRows> rows = m_deps.stored;
    // Numbers the reads so that only the newest counts. If read 2 starts while read 1 is under
    // way, the counter stands at 2 and the answer of read 1 is dropped, whichever ends first.
    const int read = ++m_storedReads;
    std::optional<DownloadEntity> stored = co_await rows->wholeRow(m_row.id);
    // `life` is tested first because the counter belongs to the model. A row that storage does not
    // have leaves the earlier texts in use.
    if (!life || read != m_storedReads || !stored)
        co_return;
    m_stored = std::move(stored);
    refresh();
}

} // namespace korvel
