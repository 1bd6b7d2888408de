#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWindow;

namespace korvel {

class DisplaySleepInhibitor;
class PlayerManager;

// What the main window's state means for the players: losing focus applies
// the background-audio rule, regaining it cancels the pending disposals,
// and the display stays awake while a video plays.
class PlayerWindowPolicy final : public QObject {
    Q_OBJECT
public:
    // `backgroundAudio` answers, at each blur, whether other players may play on.
    PlayerWindowPolicy(std::shared_ptr<PlayerManager> registry, std::function<bool()> backgroundAudio,
                       std::shared_ptr<DisplaySleepInhibitor> displaySleep, QObject* parent = nullptr);

    void watch(QWindow* window);
    // The window gained or lost focus.
    void onActiveChanged(bool active);

private:
    void followPlayback();

    std::shared_ptr<PlayerManager> m_registry;
    std::function<bool()> m_backgroundAudio;
    std::shared_ptr<DisplaySleepInhibitor> m_displaySleep;
    QPointer<QWindow> m_window;
};

} // namespace korvel
