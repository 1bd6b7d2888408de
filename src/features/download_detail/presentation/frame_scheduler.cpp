/*
 * Hands work to the shell's scheduleAfterFrame and drops it when the shell no longer exists.
 */
#include "features/download_detail/presentation/frame_scheduler.h"

#include "features/shell/presentation/app_scaffold_state.h"

#include <QPointer>

namespace korvel {

namespace {

class ShellFrameScheduler final : public FrameScheduler {
public:
    explicit ShellFrameScheduler(AppScaffoldState& shell)
        : m_shell(&shell) {}

    void afterFrame(std::function<void()> action) override {
        if (m_shell)
            m_shell->scheduleAfterFrame(std::move(action));
    }

private:
    // Becomes null when the shell is destroyed, so a scheduler that outlives it does nothing.
    QPointer<AppScaffoldState> m_shell;
};

} // namespace

std::shared_ptr<FrameScheduler> shellFrameScheduler(AppScaffoldState& shell) {
    return std::make_shared<ShellFrameScheduler>(shell);
}

} // namespace korvel
