#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QWindow;

namespace korvel {

class DisplaySleepInhibitor;
class PlayerManager;

// Whether the other players may play on while the main window is in the background.
class BackgroundAudio {
public:
    virtual ~BackgroundAudio() = default;
    virtual bool allowed() const = 0;
};

// What the main window's state means for the players: losing focus applies
// the background-audio rule, regaining it cancels the pending disposals,
// and the display stays awake while a video plays.
class PlayerWindowPolicy final : public QObject {
    Q_OBJECT
public:
    // `backgroundAudio` is asked at each blur; all three are required.
    PlayerWindowPolicy(std::shared_ptr<PlayerManager> registry, std::shared_ptr<BackgroundAudio> backgroundAudio,
                       std::shared_ptr<DisplaySleepInhibitor> displaySleep, QObject* parent = nullptr);

    void watch(QWindow* window);
    // The window gained or lost focus.
    void onActiveChanged(bool active);

private:
    void followPlayback();

    std::shared_ptr<PlayerManager> m_registry;
    std::shared_ptr<BackgroundAudio> m_backgroundAudio;
    std::shared_ptr<DisplaySleepInhibitor> m_displaySleep;
    QPointer<QWindow> m_window;
};

} // namespace korvel
