/*
 * Answers a request to download a followed upload with the id of its row, or with nothing when no
 * row can be given. Both entry points lead to admit(), which files a Completion under the
 * normalized URL, starts the download through the controller and waits. The controller's
 * downloadAdmissionCompleted signal reaches complete(), which takes the entry out and wakes the
 * waiter. Because the intake can be destroyed while admit() is suspended, it works on local copies
 * of the shared ports and checks `life` before it touches a member again.
 */
#include "features/home/presentation/home_following_intake.h"

#include "core/utils/process/latch.h"
#include "core/utils/async/await_within.h"
#include "core/utils/async/copied.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/url/url_normalizer.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/download_runtime/domain/runtime/download_source_lookup.h"

namespace korvel {

struct HomeFollowingIntake::Completion {
    bool started = false;
    Latch done;
};

// Static and handed its own share of the completion, so it can still finish once the intake is
// gone.
QCoro::Task<bool> HomeFollowingIntake::outcomeOf(std::shared_ptr<Completion> completion)
{
    co_await completion->done.wait();
    co_return copied(completion->started);
}

HomeFollowingIntake::HomeFollowingIntake(std::shared_ptr<HomeDownloadController> controller,
                                         std::shared_ptr<DownloadSourceLookup> rows,
                                         std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent)
    , m_controller(std::move(controller))
    , m_rows(std::move(rows))
    , m_timers(std::move(timers))
{
    connect(m_controller.get(), &HomeDownloadController::downloadAdmissionCompleted, this,
            [this](const QString& url, bool started) { complete(url, started); });
}

HomeFollowingIntake::~HomeFollowingIntake()
{
    for (const std::shared_ptr<Completion>& completion : std::as_const(m_completions)) {
        completion->started = false;
        completion->done.open();
    }
}

void HomeFollowingIntake::complete(const QString& url, bool started)
{
    // take() removes the entry, so a later request for this URL starts with a closed latch.
    // Nothing is found for a URL nobody here waits for.
    const auto completion = m_completions.take(UrlNormalizer::normalize(url));
    if (!completion || completion->done.isOpen())
        return;
    // Set before the latch opens, since a woken waiter reads it.
    completion->started = started;
    completion->done.open();
}

QCoro::Task<std::optional<qint64>> HomeFollowingIntake::admitFollowingDownload(QString sourceUrl)
{
    return admit(std::move(sourceUrl), Admission{});
}

QCoro::Task<std::optional<qint64>> HomeFollowingIntake::admitFollowingDownloadAutomatically(
    QString sourceUrl, SubscriptionAutoDownloadConfig config)
{
    // This method is no coroutine itself, so a refused config is answered by a small one; its
    // lambda captures nothing that could dangle.
    if (config.validate())
        return []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; }();
    FormatPresetExtended preset = FormatPresetExtended::fromJson(config.preset);
    preset.saveLocation = config.destinationPath;
    auto state = std::make_shared<ActivePresetState>();
    state->activePresetId = config.presetId;
    state->activePreset = preset;
    state->currentConfig = preset;
    state->useManualMode = false;
    return admit(std::move(sourceUrl), Admission{true, kAutomaticLimit, std::move(state), true});
}

QCoro::Task<std::optional<qint64>> HomeFollowingIntake::admit(QString sourceUrl, Admission admission)
{
    const Lifetime life(this);
    if (m_controller->isDisposed())
        co_return std::nullopt;
    const std::shared_ptr<DownloadSourceLookup> rows = m_rows;
    auto looking = rows->downloadIdForSource(sourceUrl);
    if (const std::optional<qint64> existing = co_await std::move(looking))
        co_return existing;
    if (!life || m_controller->isDisposed())
        co_return std::nullopt;
    // An unattended download never disturbs an extraction the user runs.
    if (admission.background && m_controller->extraction().state().isBusy())
        co_return std::nullopt;
    const QString key = UrlNormalizer::normalize(sourceUrl);
    // A second request for a URL still waiting joins its entry, and one signal answers both. The
    // entry goes in before the start, as the signal may come during it.
    std::shared_ptr<Completion> completion = m_completions.value(key);
    if (!completion) {
        completion = std::make_shared<Completion>();
        m_completions.insert(key, completion);
    }
    StartDownloadOptions options;
    if (admission.presetOverride)
        options.presetOverride = *admission.presetOverride;
    options.suppressInteractiveFallback = admission.suppressInteractiveFallback;
    if (admission.background)
        options.backgroundRequestUrl = sourceUrl;
    else
        m_controller->setUrlText(sourceUrl);
    const std::shared_ptr<HomeDownloadController> controller = m_controller;
    const std::shared_ptr<TimerSource> timers = m_timers;
    auto starting = controller->startDownload(std::move(options));
    co_await std::move(starting);
    auto outcome = outcomeOf(completion);
    const std::optional<bool> started = co_await awaitWithin(*timers, admission.limit, std::move(outcome));
    if (!life)
        co_return std::nullopt;
    if (!started) {
        // The limit has passed. The entry goes only if it is still this one: another request may
        // have filed a new one under the key.
        if (m_completions.value(key) == completion)
            m_completions.remove(key);
        co_return std::nullopt;
    }
    if (!*started)
        co_return std::nullopt;
    // An admitted start need not have its row yet: up to ten looks, the first at once, with nine
    // pauses of 100 ms between them, so about 0.9 s of pauses before it gives up.
    for (int look = 0; look < kRowLooks; ++look) {
        if (look > 0) {
            auto pause = timers->delay(kRowLookPause);
            co_await std::move(pause);
            if (!life)
                co_return std::nullopt;
        }
        auto lookingAgain = rows->downloadIdForSource(sourceUrl);
        if (const std::optional<qint64> id = co_await std::move(lookingAgain))
            co_return id;
        if (!life)
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

} // namespace korvel
