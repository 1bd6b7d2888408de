#pragma once

#include "core/platform/timer_source.h"
#include "core/services/window/window_geometry.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWindow;

namespace korvel {

class PreferenceStore;

// The window operations the service needs, in logical pixels.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual bool isVisible() const = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isFocused() const = 0;
    virtual void close() = 0;
    virtual void setSize(const QSizeF& size) = 0;
    virtual void setPosition(const QPointF& position) = 0;
    virtual QSizeF size() const = 0;
    virtual QPointF position() const = 0;
    virtual void setMinimumSize(const QSizeF& size) = 0;
    virtual void setTitle(const QString& title) = 0;
    // The window draws its own title area and caption buttons.
    virtual void hideTitleBar() = 0;
    virtual DisplayGeometry primaryDisplay() const = 0;
    // False where windows have no global position (Wayland): only the size
    // and the maximised state are kept then.
    virtual bool hasGlobalPositions() const = 0;
};

// A QWindow through Qt; the platform decides whether positions exist.
std::unique_ptr<WindowManager> qtWindowManager(QWindow* window);

// The one main window: its set-up, the saved size, position and maximised
// state, and the operations others use. UI loop only.
class WindowService final : public QObject {
    Q_OBJECT
public:
    static inline const QString kWidthKey = QStringLiteral("window_width");
    static inline const QString kHeightKey = QStringLiteral("window_height");
    static inline const QString kXKey = QStringLiteral("window_x");
    static inline const QString kYKey = QStringLiteral("window_y");
    static inline const QString kMaximizedKey = QStringLiteral("window_maximized");
    static constexpr std::chrono::milliseconds kSaveDelay{500};

    WindowService(std::unique_ptr<WindowManager> window, std::shared_ptr<PreferenceStore> preferences,
                  std::shared_ptr<TimerSource> timers, QString title, QObject* parent = nullptr);
    ~WindowService() override;

    QCoro::Task<> initialize(bool startHidden);
    void saveWindowStateDebounced();
    QCoro::Task<> saveWindowState();
    QCoro::Task<> show();
    QCoro::Task<> applyPendingMaximize();
    QCoro::Task<> hide();
    QCoro::Task<> minimize();
    QCoro::Task<> close();
    bool isFocused() const;

    // Installed by the shell; the owner clears them on its disposal.
    std::function<QCoro::Task<bool>()> showPreparation;
    std::function<bool()> statePersistenceBlocker;
    QPointer<QObject> hookOwner;

    bool pendingMaximize() const { return m_pendingMaximize; }

private:
    bool persistenceBlocked() const;

    std::unique_ptr<WindowManager> m_window;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<TimerSource> m_timers;
    QString m_title;
    bool m_pendingMaximize = false;
    std::unique_ptr<TimerSource::Handle> m_saveTimer;
};

} // namespace korvel
