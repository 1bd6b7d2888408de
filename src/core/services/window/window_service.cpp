#include "core/services/window/window_service.h"

#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace korvel {
namespace {

class QtWindowManager final : public WindowManager {
public:
    explicit QtWindowManager(QWindow* window)
        : m_window(window)
    {
    }
    bool isVisible() const override { return m_window && m_window->isVisible(); }
    void hide() override { m_window->hide(); }
    void show() override { m_window->isVisible() && !isMinimized() ? m_window->raise() : m_window->show(); }
    void focus() override
    {
        m_window->raise();
        m_window->requestActivate();
    }
    bool isMinimized() const override { return m_window->windowStates().testFlag(Qt::WindowMinimized); }
    void restore() override { m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized); }
    void minimize() override { m_window->showMinimized(); }
    void maximize() override { m_window->showMaximized(); }
    bool isMaximized() const override { return m_window->windowStates().testFlag(Qt::WindowMaximized); }
    bool isFocused() const override { return m_window->isActive(); }
    void close() override { m_window->close(); }
    void setSize(const QSizeF& size) override { m_window->resize(size.toSize()); }
    void setPosition(const QPointF& position) override
    {
        if (hasGlobalPositions())
            m_window->setPosition(position.toPoint());
    }
    QSizeF size() const override { return m_window->size(); }
    QPointF position() const override { return m_window->position(); }
    void setMinimumSize(const QSizeF& size) override { m_window->setMinimumSize(size.toSize()); }
    void setTitle(const QString& title) override { m_window->setTitle(title); }
    void hideTitleBar() override { m_window->setFlag(Qt::FramelessWindowHint, true); }
    DisplayGeometry primaryDisplay() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return {};
        return {screen->size(), screen->availableGeometry().topLeft(), screen->availableGeometry().size()};
    }
    bool hasGlobalPositions() const override
    {
        return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

std::unique_ptr<WindowManager> qtWindowManager(QWindow* window) { return std::make_unique<QtWindowManager>(window); }

WindowService::WindowService(std::unique_ptr<WindowManager> window, std::shared_ptr<PreferenceStore> preferences,
                             std::shared_ptr<TimerSource> timers, QString title, QObject* parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_preferences(std::move(preferences))
    , m_timers(std::move(timers))
    , m_title(std::move(title))
{
}

WindowService::~WindowService() = default;

QCoro::Task<> WindowService::initialize(bool startHidden)
{
    try {
        const bool visible = m_window->isVisible();
        if (startHidden && visible)
            m_window->hide();
        const bool configured = visible && !startHidden;
        const QRectF workArea = WindowRules::workAreaOf(m_window->primaryDisplay());
        const bool positions = m_window->hasGlobalPositions();
        const RestoredWindowState restored = WindowRules::restoreWindowState(
            m_preferences->getBool(kMaximizedKey).value_or(false),
            positions ? m_preferences->getDouble(kXKey) : std::nullopt,
            positions ? m_preferences->getDouble(kYKey) : std::nullopt, workArea,
            m_preferences->getDouble(kHeightKey).value_or(800), m_preferences->getDouble(kWidthKey).value_or(1200));
        m_window->setMinimumSize(WindowRules::minimumSizeFor(workArea.size()));
        m_window->setTitle(m_title);
        m_window->hideTitleBar();
        if (!configured) {
            m_window->setSize(restored.size);
            m_window->setPosition(restored.position);
            if (restored.isMaximized) {
                if (startHidden)
                    m_pendingMaximize = true;
                else
                    m_window->maximize();
            }
            if (!startHidden) {
                m_window->show();
                m_window->focus();
            }
        }
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to initialize window manager"), LogError(std::current_exception()),
                          currentStackTrace());
        try {
            startHidden ? m_window->hide() : m_window->show();
        } catch (...) {
        }
    }
    co_return;
}

bool WindowService::persistenceBlocked() const
{
    if (!statePersistenceBlocker)
        return false;
    try {
        return statePersistenceBlocker();
    } catch (...) {
        appLogger().error(QStringLiteral("Window state persistence blocker failed"), LogError(std::current_exception()),
                          currentStackTrace());
        return true;
    }
}

void WindowService::saveWindowStateDebounced()
{
    m_saveTimer.reset();
    if (persistenceBlocked())
        return;
    m_saveTimer = m_timers->singleShot(kSaveDelay, [this] {
        if (!persistenceBlocked())
            detach(saveWindowState(), this);
    });
}

QCoro::Task<> WindowService::saveWindowState()
{
    if (persistenceBlocked())
        co_return;
    try {
        const QSizeF size = m_window->size();
        const QPointF position = m_window->position();
        const bool maximized = m_pendingMaximize || m_window->isMaximized();
        const bool positions = m_window->hasGlobalPositions();
        auto preferences = m_preferences;
        auto width = preferences->setDouble(kWidthKey, size.width());
        co_await std::move(width);
        auto height = preferences->setDouble(kHeightKey, size.height());
        co_await std::move(height);
        if (positions) {
            auto x = preferences->setDouble(kXKey, position.x());
            co_await std::move(x);
            auto y = preferences->setDouble(kYKey, position.y());
            co_await std::move(y);
        }
        auto maximizedWrite = preferences->setBool(kMaximizedKey, maximized);
        co_await std::move(maximizedWrite);
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to save window state"), LogError(std::current_exception()));
    }
}

QCoro::Task<> WindowService::applyPendingMaximize()
{
    if (!m_pendingMaximize)
        co_return;
    m_pendingMaximize = false;
    m_window->maximize();
}

QCoro::Task<> WindowService::show()
{
    const Lifetime life(this);
    if (showPreparation) {
        auto preparing = showPreparation();
        co_await std::move(preparing);
        if (!life)
            co_return;
    }
    auto maximizing = applyPendingMaximize();
    co_await std::move(maximizing);
    if (!life)
        co_return;
    if (m_window->isMinimized())
        m_window->restore();
    m_window->show();
    m_window->focus();
}

QCoro::Task<> WindowService::hide()
{
    m_window->hide();
    co_return;
}

QCoro::Task<> WindowService::minimize()
{
    m_window->minimize();
    co_return;
}

QCoro::Task<> WindowService::close()
{
    const Lifetime life(this);
    auto saving = saveWindowState();
    co_await std::move(saving);
    if (life)
        m_window->close();
}

bool WindowService::isFocused() const { return m_window->isFocused(); }

} // namespace korvel
