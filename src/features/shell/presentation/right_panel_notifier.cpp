/*
 * Holds the right panel's state as an immutable object and replaces it whole on each change. The
 * show methods build a new state and pass it to replace(), which swaps it in and emits the
 * signals; the getters read the current state and give 0, an empty text or false when the subject
 * they ask for is not shown. The state pointer is never null, since it starts at the shared idle
 * state.
 */
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

namespace {
// One shared object, because replace() compares pointers: asking for quick start while it is
// already shown then emits nothing.
const std::shared_ptr<const RightPanelState>& idleState()
{
    static const auto idle = std::make_shared<const RightPanelState>();
    return idle;
}
} // namespace

RightPanelNotifier::RightPanelNotifier(QObject* parent)
    : StateNotifierBase(parent)
    , m_state(idleState())
{
}

void RightPanelNotifier::showDetail(const DownloadEntity& download, bool autoPlay)
{
    // Only an autoplay request raises the number. Asking twice for the same download gives 1 and
    // then 2, so a view can tell the second request from the first; other states carry the last
    // number on.
    if (autoPlay)
        ++m_autoplayCounter;
    auto next = std::make_shared<RightPanelState>();
    next->mode = RightPanelMode::detail;
    next->download = download;
    next->autoPlay = autoPlay;
    next->autoplaySerial = m_autoplayCounter;
    replace(std::move(next));
}

void RightPanelNotifier::followPlayback(const DownloadEntity& download)
{
    // A panel showing an execution has no download and therefore stays. The switch runs without
    // autoplay, so it leaves the counter alone.
    if (m_state->mode == RightPanelMode::detail && m_state->download && m_state->download->id != download.id)
        showDetail(download);
}

void RightPanelNotifier::showExecutionDetail(RightPanelExecution execution,
                                             std::shared_ptr<const RightPanelExecutionActions> actions)
{
    auto next = std::make_shared<RightPanelState>();
    next->mode = RightPanelMode::detail;
    next->execution = std::move(execution);
    next->executionActions = std::move(actions);
    next->autoplaySerial = m_autoplayCounter;
    replace(std::move(next));
}

void RightPanelNotifier::showQuickStart() { replace(idleState()); }

void RightPanelNotifier::replace(std::shared_ptr<const RightPanelState> next)
{
    if (next == m_state)
        return;
    // The new state is in place before either signal goes out, so a slot that reads the getters
    // sees the new subject.
    auto previous = std::exchange(m_state, std::move(next));
    Q_EMIT stateChanged();
    Q_EMIT changed(previous, m_state);
}

qint64 RightPanelNotifier::downloadId() const
{
    return isDetail() && m_state->download ? m_state->download->id : 0;
}

QString RightPanelNotifier::downloadTitle() const
{
    return isDetail() && m_state->download ? m_state->download->displayTitle() : QString();
}

QString RightPanelNotifier::executionId() const
{
    return isDetail() && m_state->execution ? m_state->execution->id : QString();
}

QString RightPanelNotifier::executionTitle() const
{
    return isDetail() && m_state->execution ? m_state->execution->title : QString();
}

bool RightPanelNotifier::executionViewable() const
{
    return isDetail() && m_state->execution && m_state->executionActions;
}

bool shouldDismissHistoryDrawerForRightPanelChange(std::optional<RightPanelMode> previousMode,
                                                   std::optional<qint64> previousDownloadId,
                                                   std::optional<QString> previousExecutionId,
                                                   RightPanelMode nextMode, std::optional<qint64> nextDownloadId,
                                                   std::optional<QString> nextExecutionId)
{
    // Two empty ids count as equal. Going from detail of download 7 to the same detail gives
    // false, from 7 to 8 gives true.
    return !(previousMode == nextMode && previousDownloadId == nextDownloadId
             && previousExecutionId == nextExecutionId);
}

} // namespace korvel
