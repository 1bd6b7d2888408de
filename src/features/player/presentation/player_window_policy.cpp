/*
 * Turns focus changes of the main window and playback changes into calls on the player registry
 * and the display sleep inhibitor. The two paths are independent: playbackChanged updates the
 * inhibitor whether or not a window is watched.
 */
#include "features/player/presentation/player_window_policy.h"

#include "core/platform/desktop/display_sleep_inhibitor.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/playback_state/domain/player_manager.h"

#include <QWindow>

namespace korvel {

PlayerWindowPolicy::PlayerWindowPolicy(std::shared_ptr<PlayerManager> registry,
                                       std::shared_ptr<BackgroundAudio> backgroundAudio,
                                       std::shared_ptr<DisplaySleepInhibitor> displaySleep, QObject* parent)
    : QObject(parent)
    , m_registry(std::move(registry))
    , m_backgroundAudio(std::move(backgroundAudio))
    , m_displaySleep(std::move(displaySleep))
{
    constexpr const char* owner = "PlayerWindowPolicy";
    requiredPort(m_registry, owner, "PlayerManager");
    requiredPort(m_backgroundAudio, owner, "BackgroundAudio");
    requiredPort(m_displaySleep, owner, "DisplaySleepInhibitor");
    connect(m_registry.get(), &PlayerManager::playbackChanged, this, &PlayerWindowPolicy::followPlayback);
}

void PlayerWindowPolicy::watch(QWindow* window)
{
    // Only one window is followed at a time; without this, the former one would still trigger
    // focus handling. Passing null just stops the watching.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window)
        connect(window, &QWindow::activeChanged, this, [this] { onActiveChanged(m_window && m_window->isActive()); });
}

void PlayerWindowPolicy::onActiveChanged(bool active)
{
    if (active) {
        m_registry->onWindowFocused();
        return;
    }
    // Set before onWindowBlurred() is called, so the blur starts with the answer just asked for
    // and not the one from an earlier blur.
    m_registry->setBackgroundAudio(m_backgroundAudio->allowed());
    detach(m_registry->onWindowBlurred(), this);
}

void PlayerWindowPolicy::followPlayback()
{
    m_displaySleep->setInhibited(m_registry->videoPlaying(), QStringLiteral("Playing a video"));
}

} // namespace korvel
