/*
 * Builds the capture popup from its launch arguments: the saved position is read, then the window
 * wrapper, state machine, view model and QML engine are made, each using the ones before it. The
 * state machine moves and shows the window through the wrapper, which stays without a real window
 * until the view has loaded. Window moves are reported to the position memory, and moves made by
 * the program are announced to it first. The returned handle owns the whole set.
 */
#include "features/capture/presentation/popup/floating_capture_window_opener.h"

#include "core/config/brand_config.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/capture/domain/capture_stores.h"
#include "features/capture/domain/floating_window_launch.h"
#include "features/capture/domain/popup_placement.h"
#include "features/capture/presentation/popup/floating_capture_popup.h"
#include "features/capture/presentation/floating_capture_home_state.h"
#include "features/capture/presentation/popup_position_memory.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace korvel {

namespace {

// Available geometry leaves out taskbars and docks, so the popup is not placed beneath them.
// Having no screens gives nullopt, while a missing primary screen merely leaves that field at its
// default.
std::optional<PopupDisplays> currentDisplays() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return std::nullopt;
    PopupDisplays displays;
    for (QScreen* screen : screens)
        displays.visibleAreas.append(QRectF(screen->availableGeometry()));
    if (QScreen* primary = QGuiApplication::primaryScreen())
        displays.primary = QRectF(primary->availableGeometry());
    return displays;
}

// The popup's window as the state machine moves it. It never takes the
// focus when it shows: a focused popup would count as the main window's own
// and the copies made meanwhile would be dropped.
class QuickPopupWindow final : public PopupOwnWindow {
public:
    QuickPopupWindow(std::optional<WindowPosition> saved, std::shared_ptr<PopupPositionMemory> memory)
        : m_saved(std::move(saved))
        , m_memory(std::move(memory)) {}

    // Must run before place() and show() have any effect, as both do nothing while m_window is
    // null.
    void attach(QQuickWindow* window) {
        m_window = window;
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // Qt's platform plugins read this property when the window is shown, so it has to be set
        // before the first show().
        window->setProperty("_q_showWithoutActivating", true);
        const QSize size = kPopupWindowSize.toSize();
        // Equal minimum and maximum sizes keep the window at its fixed size.
        window->setMinimumSize(size);
        window->setMaximumSize(size);
        window->resize(size);
        // Both coordinates have their own signal, so a diagonal move calls this twice, each time
        // with the full position. The window is also the connection's context, which ends the
        // calls when it is destroyed.
        const auto moved = [this] {
            if (m_window)
                detach(m_memory->windowMoved(m_window->position()), m_window.data());
        };
        QObject::connect(window, &QWindow::xChanged, window, moved);
        QObject::connect(window, &QWindow::yChanged, window, moved);
    }

    void place(const QList<QRectF>& avoid) {
        if (!m_window)
            return;
        const std::optional<QPointF> point = popupPlacement(m_saved, currentDisplays(), avoid);
        // Positions are compared in whole pixels, so a target of x 100.4 equals a window at 100.
        // Leaving here matters: setting an unchanged position emits no move signal, and the memory
        // would have been told of a move that never comes.
        if (!point || point->toPoint() == m_window->position())
            return;
        // The announcement must come first, because the move signals can fire inside setPosition
        // and the memory would take them for the user's own move.
        m_memory->programMoveStarting();
        m_window->setPosition(point->toPoint());
    }

    // Nothing is awaited, so the work is done by the time the task is returned. Without a window
    // the call does nothing.
    QCoro::Task<> show() override {
        if (m_window)
            m_window->show();
        co_return;
    }
    QCoro::Task<> hide() override {
        if (m_window)
            m_window->hide();
        co_return;
    }
    QCoro::Task<> applyPlacement(QList<QRectF> avoid) override {
        place(avoid);
        co_return;
    }

private:
    // The engine owns the real window and the state machine shares this wrapper, so the pointer
    // has to turn null by itself when the engine goes first.
    QPointer<QQuickWindow> m_window;
    std::optional<WindowPosition> m_saved;
    std::shared_ptr<PopupPositionMemory> m_memory;
};

// The open popup: engine, view model, state machine and window, torn down
// in that order's reverse when the main window forgets it.
class FloatingCaptureChildWindow final : public ChildWindowHandle {
public:
    std::shared_ptr<QuickPopupWindow> window;
    std::shared_ptr<FloatingCaptureHomeState> state;
    std::unique_ptr<FloatingCapturePopup> popup;
    std::unique_ptr<QQmlApplicationEngine> engine;

    // The state machine is disposed while the window and view model still exist. The engine goes
    // before the view model, because its QML objects hold a plain pointer to it. The null check
    // covers a handle dropped before its state was made.
    ~FloatingCaptureChildWindow() override {
        if (state)
            state->dispose();
        engine.reset();
        popup.reset();
    }
    QCoro::Task<> show() override { return window->show(); }
    QCoro::Task<> hide() override { return window->hide(); }
};

} // namespace

FloatingCaptureWindowOpener::FloatingCaptureWindowOpener(Parts parts)
    : m_parts(std::move(parts)) {
    requiredPort(m_parts.clock, "FloatingCaptureWindowOpener", "Clock");
    requiredPort(m_parts.timers, "FloatingCaptureWindowOpener", "TimerSource");
    requiredPort(m_parts.positions, "FloatingCaptureWindowOpener", "WindowPositionStore");
}

QCoro::Task<std::unique_ptr<ChildWindowHandle>>
FloatingCaptureWindowOpener::open(qint64, QString argumentText, std::shared_ptr<LocalChildWindows> windows) {
    const std::optional<Json> launch = parseFloatingWindowLaunchArgs(argumentText);
    if (!launch)
        throw std::runtime_error("the capture popup's launch arguments do not read");
    // The copy is taken before the first await, so the rest of the coroutine does not depend on
    // the opener still being there.
    const Parts parts = m_parts;
    const std::optional<WindowPosition> saved = co_await parts.positions->read();
    const QString locale = jsonString(launch->value("localeCode", Json()), QStringLiteral("en"));
    const QString appName = BrandConfig::current().displayName();
    const PopupStrings strings(locale, PopupStrings::bundledTable(), appName);
    const PopupTexts texts = strings.texts();

    auto child = std::make_unique<FloatingCaptureChildWindow>();
    child->window = std::make_shared<QuickPopupWindow>(
        saved, std::make_shared<PopupPositionMemory>(parts.positions, parts.timers));
    // The default covers a missing key; the object check on the next lines covers one that is
    // present but null or of another type. Either way the preview is built from an empty object.
    const Json initial = launch->value("initialPreview", Json::object());
    child->state = std::make_shared<FloatingCaptureHomeState>(
        PopupPreview::fromJson(initial.is_object() ? initial : Json::object()),
        CaptureOutputSummary::fromWire(launch->value("outputSummary", Json())),
        FloatingCaptureHomeState::Parts{
            windows->childChannel(QString(kFloatingCaptureChannel)), child->window,
            PopupNoticeTexts{texts.commandNotConfirmed, texts.downloadNotConfirmed}, parts.clock,
            parts.timers});
    child->popup =
        std::make_unique<FloatingCapturePopup>(child->state, strings, PopupPalette::current(), appName);
    child->engine = std::make_unique<QQmlApplicationEngine>();
    child->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load(), so the root object is created with its popup and no binding runs without
    // it. QML gets a bare pointer, and ownership stays with the child handle.
    child->engine->setInitialProperties({{QStringLiteral("popup"), QVariant::fromValue(child->popup.get())}});
    child->engine->load(parts.view);
    auto* quick = child->engine->rootObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QQuickWindow*>(child->engine->rootObjects().constFirst());
    // Catches both a view that failed to load and one whose root is not a window. The throw
    // destroys child, which tears down what has been built so far.
    if (!quick)
        throw std::runtime_error("the capture popup's view did not load");
    // Attaching comes first because placing needs the window. The state machine starts last, so
    // the window is already at its place when it is first asked to show it.
    child->window->attach(quick);
    child->window->place(rectanglesFromJson(launch->value("avoidRects", Json())));
    child->state->start();
    co_return child;
}

} // namespace korvel
