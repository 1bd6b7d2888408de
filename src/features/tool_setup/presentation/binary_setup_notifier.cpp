/*
 * Drives the installation of the media tools and turns the manager's progress events into state
 * for a setup screen. A run resets the state, asks which tools are missing, downloads them and
 * folds each event into the counters, the error and the completion flag. It can end with completed
 * after a short pause, in a limited state that waits for a choice, or in a failure that can be
 * retried. Coroutines that use members after a co_await take a Lifetime first and check it on
 * resuming, because the notifier may be destroyed in between. The support dialog runs beside this
 * under its own guard flag.
 */
#include "features/tool_setup/presentation/binary_setup_notifier.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/binary_update_error_code.h"
#include "core/binaries/tool_errors.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace korvel {

namespace {
constexpr auto completionPause = std::chrono::milliseconds(500);
constexpr auto missingRefreshLimit = std::chrono::seconds(3);
constexpr qsizetype reportDetailLimit = 400;

// The failed state's title, also the subject of a support request about it.
QString setupFailedText()
{
    return QCoreApplication::translate("firstRunSetup", "The media tools could not be installed.");
}

QStringList idsOf(const QList<BinaryType>& types)
{
    QStringList ids;
    for (BinaryType type : types)
        ids << binaryId(type);
    return ids;
}
} // namespace

QString toolPurposeKey(BinaryType type)
{
    switch (type) {
    case BinaryType::ytDlp:
        return QStringLiteral("firstRunSetup.toolPurpose.ytDlp");
    case BinaryType::ffmpeg:
        return QStringLiteral("firstRunSetup.toolPurpose.ffmpeg");
    case BinaryType::galleryDl:
        return QStringLiteral("firstRunSetup.toolPurpose.galleryDl");
    // deno leaves the switch for the return below, which gives the function a result on every
    // path.
    case BinaryType::deno:
        break;
    }
    return QStringLiteral("firstRunSetup.toolPurpose.deno");
}

double binarySetupProgress(int done, int total, double fraction, bool isComplete)
{
    // Completion wins over the counts, and a total below 1 gives 0 instead of a division by zero.
    // Otherwise the current tool adds its share: 2 of 4 done and half of the third gives (2 + 0.5)
    // / 4 = 0.625. The clamp catches a full fraction on top of a full count, where (4 + 1) / 4 =
    // 1.25 becomes 1.
    if (isComplete)
        return 1;
    if (total < 1)
        return 0;
    return std::clamp((done + fraction) / total, 0.0, 1.0);
}

QString setupFailureReportLine(const QString& failure, const QString& proxySummary)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Scrubbing comes before the cut, so the scrubber sees whole values and not one sliced at the
    // limit. Folding whitespace keeps the report on one line.
    QString detail = scrubString(failure).replace(spaces, QStringLiteral(" ")).trimmed();
    // The ellipsis comes on top of the limit: a detail of 450 characters ends up as 401, while one
    // of exactly 400 stays whole.
    if (detail.size() > reportDetailLimit)
        detail = detail.left(reportDetailLimit) + QStringLiteral("…");
    // The error code is classified from the raw failure, not from the scrubbed and shortened
    // detail.
    QString line = QStringLiteral("setup · %1 · proxy %2").arg(toString(BinaryUpdateErrorCodeX::classify(failure)), proxySummary);
    // The detail is appended and not passed through arg, so percent signs in it stay as they are.
    // An empty detail adds no trailing separator.
    if (!detail.isEmpty())
        line += QStringLiteral(" · ") + detail;
    return line;
}

BinarySetupNotifier::BinarySetupNotifier(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

BinarySetupNotifier::VisualState BinarySetupNotifier::visualState() const
{
    // The order decides. An error hides the other states, and Limited has to be tested before
    // Complete because m_complete is still true when downloadMissing sets m_limited.
    if (m_error)
        return VisualState::Failed;
    if (m_limited)
        return VisualState::Limited;
    if (m_complete)
        return VisualState::Complete;
    return VisualState::Preparing;
}

double BinarySetupNotifier::overallProgress() const
{
    // The progress already shown is the lower bound, so the bar doesn't move back within a run:
    // with 0.5 shown and a computed 0.25 the result stays 0.5. std::clamp needs its lower bound
    // not to exceed the upper one, so m_shownProgress must never go above 1.
    return std::clamp(binarySetupProgress(m_completedCount, m_totalCount, m_toolFraction, m_complete), m_shownProgress, 1.0);
}

double BinarySetupNotifier::progress() const { return overallProgress(); }

bool BinarySetupNotifier::indeterminate() const
{
    if (m_complete || m_error)
        return false;
    // A known status decides alone: starting and extracting have no measurable share, nor does a
    // download whose total size is below 1. Without a status the bar is indeterminate until some
    // progress has been made.
    if (m_toolStatus) {
        return *m_toolStatus == BinaryDownloadStatus::starting || *m_toolStatus == BinaryDownloadStatus::extracting
            || (*m_toolStatus == BinaryDownloadStatus::downloading && m_toolTotalBytes < 1);
    }
    return overallProgress() <= 0;
}

QString BinarySetupNotifier::errorCode() const
{
    return m_error ? toString(BinaryUpdateErrorCodeX::classify(*m_error)) : QString();
}

QString BinarySetupNotifier::hint() const
{
    return m_error ? BinaryUpdateErrorCodeX::hint(BinaryUpdateErrorCodeX::classify(*m_error)) : QString();
}

QString BinarySetupNotifier::statusText() const
{
    switch (visualState()) {
    case VisualState::Failed:
        return setupFailedText();
    case VisualState::Limited:
        return QCoreApplication::translate("firstRunSetup", "Some optional tools could not be installed.");
    case VisualState::Complete:
        return QCoreApplication::translate("firstRunSetup", "Everything is ready.");
    case VisualState::Preparing:
        break;
    }
    return QCoreApplication::translate("firstRunSetup", "Installing the media tools…");
}

QList<SkippedTool> BinarySetupNotifier::skippedTools() const
{
    QList<SkippedTool> tools;
    for (BinaryType type : m_skippedOptional)
        tools.append(SkippedTool{displayName(type), toolPurposeKey(type)});
    return tools;
}

QString BinarySetupNotifier::proxySummary() const
{
    // The word none also stands for a callback that isn't set, and showSupportDialog compares
    // against exactly this word.
    return m_options.proxySummary ? m_options.proxySummary() : QStringLiteral("none");
}

void BinarySetupNotifier::logFailure(const QString& text) const
{
    appLogger().warning(QStringLiteral("[Setup] Tool setup failed (%1, proxy %2): %3")
                            .arg(toString(BinaryUpdateErrorCodeX::classify(text)), proxySummary(), scrubString(text)));
}

void BinarySetupNotifier::retry()
{
    // Tools skipped in the limited state need their skip marks cleared first; after a failure a
    // plain new run is enough. Both paths return at once while a run is busy.
    detach(m_limited ? retrySkipped() : initializeAndDownload(), this);
}

void BinarySetupNotifier::continueWithout()
{
    // A successful run is still busy during its closing pause, so a call then can't emit completed
    // a second time. In the limited state the run has already returned and the call goes through.
    if (!m_busy)
        Q_EMIT completed();
}

QCoro::Task<void> BinarySetupNotifier::initializeAndDownload()
{
    if (m_busy)
        co_return;
    const Lifetime life(this);
    // Nothing suspends between the test above and this line, so two calls on the same thread can't
    // both start a run.
    m_busy = true;
    m_error.reset();
    m_complete = false;
    m_limited = false;
    m_skippedOptional.clear();
    m_missing.reset();
    m_running = true;
    m_completedCount = 0;
    m_toolFraction = 0;
    m_toolTotalBytes = 0;
    m_toolStatus.reset();
    // The lower bound has to be reset with the rest, or a retry would begin at the progress the
    // last run had reached.
    m_shownProgress = 0;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await m_options.manager->initialize();
        if (!life)
            co_return;
        co_await downloadMissing();
    } catch (const std::exception& error) {
        // The text goes into a local first, because the notifier may have been destroyed and
        // members may be touched only after the check below.
        failure = describeError(error);
    }
    if (!life)
        co_return;
    if (failure) {
        logFailure(*failure);
        m_error = failure;
        m_running = false;
        m_complete = false;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<void> BinarySetupNotifier::downloadMissing()
{
    const Lifetime life(this);
    bool requiredMissing = false;
    try {
        const QList<BinaryType> missing = co_await m_options.manager->getMissingBinaries();
        if (!life)
            co_return;
        m_missing = missing;
        m_totalCount = 4;
        // The total is fixed at 4 until an event brings its own counts, so one missing tool gives
        // 3 completed and a shown progress of 3 / 4 = 0.75. Adding a tool means changing the
        // literals here as well.
        m_completedCount = 4 - static_cast<int>(missing.size());
        m_toolFraction = 0;
        m_toolTotalBytes = 0;
        m_toolStatus.reset();
        m_shownProgress = binarySetupProgress(m_completedCount, 4, 0);
        m_error.reset();
        m_complete = false;
        Q_EMIT changed();
        // With nothing to install the run finishes before attemptStarted, so telemetry doesn't
        // record it as an attempt.
        if (missing.isEmpty()) {
            m_complete = true;
            m_running = false;
            m_shownProgress = 1;
            Q_EMIT changed();
            co_await finishAfterPause();
            co_return;
        }
        if (m_options.telemetry)
            m_options.telemetry->attemptStarted(idsOf(missing));
        // The answer is kept outside the try block, because the choice of the limited state needs
        // to know what was missing before the download.
        requiredMissing = std::any_of(missing.begin(), missing.end(), [](BinaryType type) { return isRequired(type); });

        bool anyEvent = false;
        // The sink refers to locals in this coroutine's frame, so it must not be called after
        // downloadAllMissing has finished. The Lifetime check covers events that arrive when the
        // notifier has gone but the download is still running.
        const SetupProgressSink onEvent = [&](const BinaryManagerProgress& event) {
            if (!life)
                return;
            anyEvent = true;
            apply(event);
            Q_EMIT changed();
        };
        co_await m_options.manager->downloadAllMissing(onEvent);
        if (!life)
            co_return;
        // An error event doesn't throw, it only sets m_error through apply, so the error is tested
        // first. Completed with skipped tools gives optional_missing, and neither an error nor a
        // completion gives incomplete.
        const QString outcome = m_error ? QStringLiteral("failed")
            : (m_complete && !m_skippedOptional.isEmpty()) ? QStringLiteral("optional_missing")
            : m_complete ? QStringLiteral("ok")
                         : QStringLiteral("incomplete");
        if (m_options.telemetry)
            m_options.telemetry->attemptFinished(m_error ? std::optional(errorCode()) : std::nullopt, outcome,
                                                 idsOf(m_skippedOptional));
        // This runs after a reported error too, since some tools may have been installed before
        // it.
        if (anyEvent && m_options.refreshAvailability)
            m_options.refreshAvailability->refresh();
    } catch (const std::exception& error) {
        const QString text = describeError(error);
        if (!life)
            co_return;
        logFailure(text);
        if (m_options.telemetry)
            m_options.telemetry->attemptFinished(toString(BinaryUpdateErrorCodeX::classify(text)), QStringLiteral("failed"));
        m_error = text;
        m_running = false;
        m_complete = false;
        Q_EMIT changed();
        co_return;
    }
    // A run stopped by an error event ends here without emitting completed; apply has already
    // stored the failure.
    if (!m_complete)
        co_return;
    const bool visible = m_options.windowVisible && m_options.windowVisible();
    // The limited state waits for a choice, so it is entered only if the window is visible and a
    // required tool was missing at the start. If a required and an optional tool were missing and
    // the optional one was skipped, a visible window gives Limited, while a hidden one goes on to
    // completed after the pause.
    if (!m_skippedOptional.isEmpty() && requiredMissing && visible) {
        QStringList names;
        for (BinaryType type : m_skippedOptional)
            names << displayName(type);
        appLogger().warning(QStringLiteral("[Setup] Finished without %1").arg(names.join(QStringLiteral(", "))));
        m_limited = true;
        Q_EMIT changed();
        co_return;
    }
    co_await finishAfterPause();
}

QCoro::Task<void> BinarySetupNotifier::finishAfterPause()
{
    const Lifetime life(this);
    co_await m_options.timers->delay(completionPause);
    if (life)
        Q_EMIT completed();
}

void BinarySetupNotifier::apply(const BinaryManagerProgress& event)
{
    m_completedCount = event.completedCount;
    m_totalCount = event.totalCount;
    std::optional<double> fraction;
    // A total below 1 gives 0, which avoids dividing by an unknown size. The casts keep the
    // division out of integers: 30 of 120 bytes gives 0.25 and not 0.
    if (event.currentProgress)
        fraction = event.currentProgress->total < 1 ? 0.0
                                                    : double(event.currentProgress->downloaded) / double(event.currentProgress->total);
    m_toolFraction = fraction.value_or(event.status == BinaryManagerStatus::completed ? 1.0 : 0.0);
    m_toolTotalBytes = event.currentProgress ? event.currentProgress->total : 0;
    m_toolStatus = event.currentProgress ? std::optional(event.currentProgress->status) : std::nullopt;
    const bool completedEvent = event.status == BinaryManagerStatus::completed;
    m_shownProgress = std::max(
        std::clamp(binarySetupProgress(m_completedCount, m_totalCount, m_toolFraction, completedEvent), 0.0, 1.0),
        m_shownProgress);
    if (completedEvent) {
        m_complete = true;
        m_running = false;
        m_skippedOptional = event.skippedOptional;
        m_shownProgress = 1;
    } else if (event.status == BinaryManagerStatus::error) {
        // visualState goes by m_error holding a value, so an error event without a text still gets
        // one.
        m_error = event.error && !event.error->isEmpty() ? *event.error : QStringLiteral("Download failed");
        m_running = false;
        logFailure(*m_error);
    }
}

QCoro::Task<void> BinarySetupNotifier::retrySkipped()
{
    if (m_busy)
        co_return;
    const Lifetime life(this);
    m_busy = true;
    Q_EMIT changed();
    try {
        // With the marks gone, the next run can try the skipped tools again. If clearing them
        // throws, the run goes ahead anyway.
        m_options.manager->clearOptionalSkipMarks();
    } catch (...) {
    }
    // The flag has to be released before initializeAndDownload, which would otherwise return at
    // once. Nothing suspends or emits in between, so no other run can slip in.
    m_busy = false;
    if (life)
        co_await initializeAndDownload();
}

void BinarySetupNotifier::contactSupport()
{
    if (m_supportDialogOpen || !m_options.contactSupport)
        return;
    m_supportDialogOpen = true;
    detach(runSupportDialog(), this);
}

QCoro::Task<void> BinarySetupNotifier::runSupportDialog()
{
    const Lifetime life(this);
    try {
        auto dialog = showSupportDialog();
        co_await std::move(dialog);
    } catch (...) {
    }
    if (life)
        m_supportDialogOpen = false;
}

QCoro::Task<void> BinarySetupNotifier::showSupportDialog()
{
    const Lifetime life(this);
    std::optional<QList<BinaryType>> missing = m_missing;
    if (missing) {
        QList<BinaryType> known = *missing;
        missing = co_await missingForReport(std::move(known));
        if (!life)
            co_return;
    }
    SupportReport report = m_options.installationReport ? m_options.installationReport() : SupportReport();
    report.tools.clear();
    // An empty optional means that no run got as far as listing the tools, so all of them are
    // reported as NOT CHECKED. A list, even an empty one, reports just its own tools as MISSING.
    for (BinaryType type : missing.value_or(allBinaryTypes()))
        report.tools.append({binaryId(type), missing ? QStringLiteral("MISSING") : QStringLiteral("NOT CHECKED")});
    report.proxy = proxySummary() != QLatin1String("none");
    report.recentFailures = {setupFailureReportLine(m_error.value_or(QString()), proxySummary())};
    auto dialog = m_options.contactSupport(std::move(report), setupFailedText());
    co_await std::move(dialog);
}

QCoro::Task<QList<BinaryType>> BinarySetupNotifier::missingForReport(QList<BinaryType> known)
{
    // The manager's answer, unless it fails or takes longer than the limit.
    auto latch = std::make_shared<Latch>();
    // The latch and the answer are shared because the request can outlast this coroutine: after a
    // timeout the manager's late answer is still written to memory that its own copies keep alive.
    auto answer = std::make_shared<std::optional<QList<BinaryType>>>();
    // The lambda captures nothing and gets everything as parameters, since a coroutine's frame
    // keeps its parameters but not the captures of a lambda object that has gone.
    auto ask = [](std::shared_ptr<BinaryManager> manager, std::shared_ptr<Latch> latch,
                  std::shared_ptr<std::optional<QList<BinaryType>>> answer) -> QCoro::Task<void> {
        try {
            *answer = co_await manager->getMissingBinaries();
        } catch (...) {
        }
        // The latch opens after a failure as well, so the caller doesn't have to sit out the time
        // limit and falls back to the known list at once.
        latch->open();
    };
    auto asking = ask(m_options.manager, latch, answer);
    const auto limit = m_options.timers->singleShot(missingRefreshLimit, [latch] { latch->open(); });
    co_await latch->wait();
    co_return answer->value_or(known);
}

} // namespace korvel
