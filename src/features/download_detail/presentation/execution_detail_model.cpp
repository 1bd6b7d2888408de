/*
 * Follows one playlist execution in the right panel until it has downloads of its own or
 * disappears. Each source's change leads to `refresh`, which either rebuilds the card from the
 * stored session and its summary or calls `leave` to move the panel on. Most card commands go
 * through `runReporting` and `run`, which allow one at a time and turn what is thrown into a
 * message. Work that outlasts a wait checks that the model still lives before touching it.
 */
#include "features/download_detail/presentation/execution_detail_model.h"

#include "core/auth/platform_cookie.h"
#include "core/providers/async_value.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/format/formatters.h"
#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/errors/result.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_detail/presentation/frame_scheduler.h"
#include "features/download_detail/presentation/network_settings_opener.h"
#include "features/download_detail/presentation/source_login_retry.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/domain/playlist_execution_watch.h"
#include "features/playlists/domain/playlist_execution_session_list.h"

namespace korvel {

namespace {

// Dates and times in the current locale; they need no texts of their own.
class LocaleDateTimes final : public DateTimeWriter {
public:
    QString write(const QDateTime& at) const override { return Formatters(QLocale(), {}, nullptr).formatDateTime(at); }
};

// The cookies are checked here as well, since the constructor connects to them right away.
ExecutionDetailModel::Deps checkedExecutionParts(ExecutionDetailModel::Deps deps) {
    constexpr const char* owner = "ExecutionDetailModel";
    requiredPort(deps.sessions, owner, "stored executions");
    requiredPort(deps.summaries, owner, "execution summaries");
    requiredPort(deps.downloads, owner, "downloads");
    requiredPort(deps.panel, owner, "panel");
    requiredPort(deps.frames, owner, "end of frame");
    requiredPort(deps.signIn, owner, "site sign-in");
    requiredPort(deps.cookies, owner, "kept sign-ins");
    requiredPort(deps.networkSettings, owner, "network settings");
    return deps;
}

} // namespace

// The card depends on the sessions, summaries, downloads, cookies and language, so a change in any
// of them redoes it whole.
ExecutionDetailModel::ExecutionDetailModel(Deps deps, PlaylistExecutionSession session,
                                           std::shared_ptr<const RightPanelExecutionActions> actions, QObject* parent)
    : DetailCardModel(parent)
    , m_deps(checkedExecutionParts(std::move(deps)))
    , m_session(std::move(session))
    , m_actions(requiredPort(std::move(actions), "ExecutionDetailModel", "execution's commands")) {
    connect(m_deps.sessions.get(), &PlaylistExecutionSessionList::changed, this, &ExecutionDetailModel::refresh);
    connect(m_deps.summaries.get(), &PlaylistExecutionStreamSignal::changed, this, &ExecutionDetailModel::refresh);
    connect(m_deps.downloads.get(), &StateNotifierBase::stateChanged, this, &ExecutionDetailModel::refresh);
    connect(&m_deps.cookies->settled(), &FlightSignal::done, this, &ExecutionDetailModel::refresh);
    AppLocalizations::followLanguage(this, [this] { refresh(); });
    refresh();
}

void ExecutionDetailModel::refresh() {
    if (m_leaving)
        return;
    const QString id = m_session.id;
    // Before the list has loaded, a missing session says nothing, so the one given at construction
    // is kept. After that, absence means the execution was removed and the panel goes back to its
    // start view.
    if (m_deps.sessions->loaded()) {
        const QList<PlaylistExecutionSession>& sessions = m_deps.sessions->sessions();
        const auto live = std::find_if(sessions.begin(), sessions.end(),
                                       [&id](const PlaylistExecutionSession& session) { return session.id == id; });
        if (live == sessions.end()) {
            leave([](RightPanelNotifier& panel) { panel.showQuickStart(); });
            return;
        }
        m_session = *live;
    }
    // As soon as one listed download carries this execution's group id, the panel moves to that
    // download's detail. The first such row in list order is taken, and copied because the change
    // runs after the frame.
    const QString group = m_session.downloadGroupId();
    for (const DownloadEntity& row : m_deps.downloads->state().downloads) {
        if (row.playlistId == group) {
            leave([row](RightPanelNotifier& panel) { panel.showDetail(row); });
            return;
        }
    }
    // Stays empty while the summaries have not arrived or hold none for this execution; the view
    // is then made from the session alone.
    std::optional<PlaylistExecutionHistorySummary> summary;
    if (const auto& summaries = m_deps.summaries->value(); summaries && summaries->contains(id))
        summary = summaries->value(id);
    const SourceExecutionItemView view{m_session, summary};
    switch (routeExecutionDetailBody(view)) {
    case ExecutionDetailBody::pending: m_body = Body::Pending; break;
    case ExecutionDetailBody::cancelled: m_body = Body::Cancelled; break;
    case ExecutionDetailBody::failed: m_body = Body::Failed; break;
    }
    // The card function gets this object's address; being static, it is made once and shared by
    // all the models.
    static const LocaleDateTimes dateTimes;
    m_card = executionStatusCard(view, {cookieExpired(view), &dateTimes});
    m_headerTitle = view.title();
    m_thumbnail = view.thumbnail().value_or(QString());
    m_sourceUrl = view.sourceUrl();
    Q_EMIT changed();
}

// True when the card offers a sign-in although a cookie for the source's platform is kept, which
// means that one no longer works. Until the cookies have been read the answer is false, and their
// settling brings another refresh.
bool ExecutionDetailModel::cookieExpired(const SourceExecutionItemView& view) const {
    if (!executionCardOffersSignInCard(view) || !m_deps.cookies->value())
        return false;
    const QString platform = name(PlatformDetector::detectPlatform(view.sourceUrl())).toLower();
    const QList<PlatformCookie>& cookies = *m_deps.cookies->value();
    return std::any_of(cookies.begin(), cookies.end(),
                       [&platform](const PlatformCookie& cookie) { return cookie.platform.toLower() == platform; });
}

// Empties the card at once and changes the panel after the frame. `m_leaving` is set before
// `changed` is sent and is not cleared again, so later refreshes return early and cannot bring the
// card back or schedule a second change.
void ExecutionDetailModel::leave(std::function<void(RightPanelNotifier&)> change) {
    if (m_leaving)
        return;
    m_leaving = true;
    m_body = Body::None;
    m_card = {};
    Q_EMIT changed();
    const Lifetime life(this);
    m_deps.frames->afterFrame([this, life, change = std::move(change)] {
        if (!life)
            return;
        RightPanelNotifier& panel = *m_deps.panel;
        // A panel that has meanwhile moved on is left alone.
        if (panel.state()->execution && panel.state()->execution->id == m_session.id)
            change(panel);
    });
}

// Runs one command at a time; a call made while another is under way ends without running or
// reporting anything. The command is taken by value, so its closure lives in the coroutine until
// the wait is over.
QCoro::Task<> ExecutionDetailModel::run(Command command) {
    if (m_busy)
        co_return;
    const Lifetime life(this);
    m_busy = true;
    Q_EMIT changed();
    // The exception is caught and not let through, so that the busy flag is cleared first. It is
    // thrown again below even if the model has gone.
    const Caught<void> done = co_await caught(command());
    if (life) {
        m_busy = false;
        Q_EMIT changed();
    }
    if (done.isFailure())
        std::rethrow_exception(done.exceptionOrNull());
}

// A command started from the card: what it throws is said to the person.
QCoro::Task<> ExecutionDetailModel::runReporting(Command command) {
    const Lifetime life(this);
    const Caught<void> done = co_await caught(run(std::move(command)));
    if (life && done.isFailure())
        Q_EMIT failed(AppExceptionX::readableMessage(done.exceptionOrNull(),
                                                     [](const QString& key) { return AppLocalizations::tr(key); }));
}

// The commands are copied out before the panel changes, because that change can destroy the view
// and this model with it. After it only the local copy is used, and the busy flag is left set.
QCoro::Task<> ExecutionDetailModel::remove() {
    if (m_busy)
        co_return;
    m_busy = true;
    const std::shared_ptr<const RightPanelExecutionActions> actions = m_actions;
    m_deps.panel->showQuickStart();
    co_await actions->removeKeepingFiles();
}

QCoro::Task<> ExecutionDetailModel::signInAndRetry() {
    const Lifetime life(this);
    const std::shared_ptr<SourceLoginRetry> signIn = m_deps.signIn;
    const std::shared_ptr<const RightPanelExecutionActions> actions = m_actions;
    const QString key = QStringLiteral("execution:") + m_session.id;
    const QString url = m_sourceUrl;
    // Calls the command directly and not through `run`: the sign-in itself already runs inside
    // `run`, so the busy flag is set and a nested call would return without retrying. If the model
    // is gone by then, nothing is retried.
    SourceLoginRetry::Retry retry = [this, life, actions]() -> QCoro::Task<> {
        if (life)
            co_await actions->retryFailedItems();
    };
    const std::optional<QString> failure = co_await signIn->run(QPointer<QObject>(this), key, url, std::move(retry));
    if (life && failure)
        Q_EMIT failed(*failure);
}

void ExecutionDetailModel::trigger(int index, QObject*) {
    if (index < 0 || index >= m_card.actions.size())
        return;
    const std::shared_ptr<const RightPanelExecutionActions> actions = m_actions;
    switch (m_card.actions[index].action) {
    // All three lead to the same command, which is left to act on the execution's current state.
    case DetailAction::chooseOptions:
    case DetailAction::redownload:
    case DetailAction::retry: detach(runReporting(actions->retryForCurrentState), this); break;
    case DetailAction::cancel: detach(runReporting(actions->cancel), this); break;
    case DetailAction::remove: detach(remove(), this); break;
    case DetailAction::signIn:
        // Wrapped so that the busy flag covers both the sign-in and the retry that follows it.
        detach(runReporting([this] { return signInAndRetry(); }), this);
        break;
    case DetailAction::networkSettings:
        m_deps.networkSettings->openNetworkSettings();
        break;
    // Actions that belong to single downloads, such as pause or resume, have no effect here.
    default: break;
    }
}

} // namespace korvel
