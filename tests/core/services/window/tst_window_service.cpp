/*
 * Checks the window rules as plain calculations and the window service against a fake window. The
 * service tests build a Service, set up the fake or the stored preferences, call the service and
 * then compare what reached the window or the store. Preferences live in memory and timers are
 * advanced by hand, so neither disk nor real delays are involved. Restore and placement tests pass
 * rectangles in and compare the exact result.
 */
#include "core/services/window/window_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Keeps window state in public fields that a test can set beforehand and read afterwards. Calls
// change only these fields, so no window events come back to the service.
struct FakeWindow final : WindowManager {
    // Setting positions to false makes the fake act like a platform that cannot place windows
    // globally.
    bool visible = false, minimized = false, maximized = false, positions = true;
    QSizeF windowSize{100, 100}, minimum;
    QPointF windowPosition;
    QString title;
    bool titleBar = true;
    int shows = 0, maximizes = 0;
    // A 1920 x 1080 display whose usable area is 1920 x 1040 from the origin.
    DisplayGeometry display{{1920, 1080}, QPointF(0, 0), QSizeF(1920, 1040)};

    bool isVisible() const override { return visible; }
    void hide() override { visible = false; }
    // The counters tell a window that was never shown from one shown and hidden again, which the
    // flag alone cannot do.
    void show() override { visible = true, ++shows; }
    void focus() override {}
    bool isMinimized() const override { return minimized; }
    void restore() override { minimized = false; }
    void minimize() override { minimized = true; }
    void maximize() override { maximized = true, ++maximizes; }
    bool isMaximized() const override { return maximized; }
    // Focus follows visibility here, since focus() does nothing.
    bool isFocused() const override { return visible; }
    void close() override { visible = false; }
    void setSize(const QSizeF& s) override { windowSize = s; }
    void setPosition(const QPointF& p) override { windowPosition = p; }
    QSizeF size() const override { return windowSize; }
    QPointF position() const override { return windowPosition; }
    void setMinimumSize(const QSizeF& s) override { minimum = s; }
    void setTitle(const QString& t) override { title = t; }
    void hideTitleBar() override { titleBar = false; }
    DisplayGeometry primaryDisplay() const override { return display; }
    bool hasGlobalPositions() const override { return positions; }
};

// Wires a window service to its fakes. The service member is declared last and so is destroyed
// first, while the store and timers still exist.
struct Service {
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    // Borrowed: the object belongs to the window service, and the pointer must not be used after
    // that is gone.
    FakeWindow* window = nullptr;
    std::unique_ptr<WindowService> service;
    Service()
    {
        auto fake = std::make_unique<FakeWindow>();
        // The pointer has to be taken before the move, which leaves fake empty.
        window = fake.get();
        service = std::make_unique<WindowService>(std::move(fake), preferences, timers, QStringLiteral("Korvel"));
    }
};

// The test tables carry plain doubles, so NaN stands for a coordinate that was not saved.
std::optional<double> opt(double v) { return std::isnan(v) ? std::nullopt : std::optional(v); }

} // namespace

class WindowServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreRules_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("expected");
        const double none = std::nan("");
        const QRectF fullHd(0, 0, 1920, 1040);
        // Without a saved position the window is centred: (1920 - 1200) / 2 = 360 and (1040 - 800)
        // / 2 = 120.
        QTest::newRow("defaults") << fullHd << none << none << 1200.0 << 800.0 << QRectF(360, 120, 1200, 800);
        // An oversized window shrinks to 90 percent of the area, 1728 x 936, and is centred with
        // margins of 96 and 52.
        QTest::newRow("too large") << fullHd << none << none << 5000.0 << 3000.0 << QRectF(96, 52, 1728, 936);
        // The 90 percent rule would give 720 x 540, but a small area is filled completely instead.
        QTest::newRow("small area") << QRectF(0, 0, 800, 600) << none << none << 1200.0 << 800.0 << QRectF(0, 0, 800, 600);
        // At x = 1820 only 100 pixels would remain on screen. The position is then dropped as a
        // whole, the usable y of 10 included, and the window is centred.
        QTest::newRow("x at right-100") << fullHd << 1820.0 << 10.0 << 1200.0 << 800.0 << QRectF(360, 120, 1200, 800);
        // Slightly outside is corrected, not dropped: x moves to 0 and y stays 10.
        QTest::newRow("x=-50 clamped") << fullHd << -50.0 << 10.0 << 1200.0 << 800.0 << QRectF(0, 10, 1200, 800);
        // A position counts only as a pair, so a lone x is ignored.
        QTest::newRow("one coordinate") << fullHd << 10.0 << none << 1200.0 << 800.0 << QRectF(360, 120, 1200, 800);
    }
    void restoreRules()
    {
        QFETCH(QRectF, area);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QRectF, expected);
        // The call takes height before width, unlike the table columns. Both are doubles, so the
        // compiler would not notice a swap.
        const auto restored = WindowRules::restoreWindowState(false, opt(x), opt(y), area, height, width);
        QCOMPARE(QRectF(restored.position, restored.size), expected);
    }

    void workAreas()
    {
        // A display without a size gets a fallback area of 1280 x 800; one with a size but no work
        // area, as in the next line, is used in full.
        QCOMPARE(WindowRules::workAreaOf({QSizeF(0, 0), std::nullopt, std::nullopt}), QRectF(0, 0, 1280, 800));
        QCOMPARE(WindowRules::workAreaOf({QSizeF(1920, 1080), std::nullopt, std::nullopt}), QRectF(0, 0, 1920, 1080));
        QCOMPARE(WindowRules::minimumSizeFor(QSizeF(1920, 1040)), QSizeF(1024, 720));
    }

    // A hidden start with a saved maximised state: sized but neither shown
    // nor maximised until the first show; a save before stores it maximised.
    void hiddenStartKeepsTheMaximize()
    {
        Service s;
        // Stored before initialize(), which is where the saved state is read.
        waitTask(s.preferences->setBool(WindowService::kMaximizedKey, true));
        waitTask(s.service->initialize(true));
        QCOMPARE(s.window->shows, 0);
        QCOMPARE(s.window->maximizes, 0);
        // No size was stored, so the default applies even though the window stays hidden.
        QCOMPARE(s.window->windowSize, QSizeF(1200, 800));
        QCOMPARE(s.window->title, QStringLiteral("Korvel"));
        QVERIFY(!s.window->titleBar);
        // The fake is not maximised at this point. Saving its bare state would store false and
        // lose the user's choice, so the pending maximise has to count.
        waitTask(s.service->saveWindowState());
        QCOMPARE(s.preferences->getBool(WindowService::kMaximizedKey), std::optional(true));
        waitTask(s.service->show());
        QCOMPARE(s.window->maximizes, 1);
        // The first show uses up the pending flag, so later shows do not maximise again because of
        // it.
        QVERIFY(!s.service->pendingMaximize());
    }

    // Without global positions (Wayland) only size and maximised state are kept.
    void waylandKeepsNoPosition()
    {
        Service s;
        s.window->positions = false;
        s.window->windowSize = QSizeF(1300, 900);
        // A position the window reports but the service must not store.
        s.window->windowPosition = QPointF(5, 5);
        waitTask(s.service->saveWindowState());
        QCOMPARE(s.preferences->getDouble(WindowService::kWidthKey), std::optional(1300.0));
        QVERIFY(!s.preferences->getDouble(WindowService::kXKey));
    }

    // Ten move events 100 ms apart: one save, 500 ms after the last.
    void debouncesSaves()
    {
        Service s;
        for (int i = 0; i < 10; ++i) {
            s.window->windowSize = QSizeF(1100 + i, 800);
            s.service->saveWindowStateDebounced();
            // Each step is shorter than the 500 ms delay, so every new event restarts the wait
            // before a save can happen.
            s.timers->advance(100ms);
        }
        QVERIFY(!s.preferences->getDouble(WindowService::kWidthKey));
        // The last event came at 900 ms and the loop ended at 1000 ms, so 100 ms have already
        // passed. 399 more make 499, one short of the save.
        s.timers->advance(399ms);
        QVERIFY(!s.preferences->getDouble(WindowService::kWidthKey));
        s.timers->advance(1ms);
        // The save runs as a task and may finish after advance() returns, hence the retrying
        // comparison. 1109 is the width set by the last event, 1100 + 9.
        QTRY_COMPARE(s.preferences->getDouble(WindowService::kWidthKey), std::optional(1109.0));
    }

    void childWindowPlacement()
    {
        using namespace WindowGeometryService;
        const QRectF area(0, 0, 1920, 1040);
        // A 300 x 420 window with a margin of 24: 1920 - 300 - 24 = 1596 and 1040 - 420 - 24 =
        // 596.
        QCOMPARE(bottomRightPosition(area), QPointF(1596, 596));
        QCOMPARE(clampPosition(QPointF(-500, -500), area), QPointF(24, 24));
        // The window with both margins needs 348 and the area has 340. The margin gives way and
        // the window is centred: (340 - 300) / 2 = 20.
        QCOMPARE(clampPosition(QPointF(900, 24), QRectF(0, 0, 340, 1040)).x(), 20.0);
        const QRectF a(0, 0, 1000, 1000), b(1000, 0, 1000, 1000);
        // The window reaches from 850 to 1150, so 150 lie on each display and its centre is
        // exactly on the border. The right-hand display is expected.
        QCOMPARE(chooseDisplayForWindow({a, b}, a, QRectF(850, 0, 300, 420)), b);
        // A window that touches no display goes to the one passed as second argument.
        QCOMPARE(chooseDisplayForWindow({a, b}, a, QRectF(5000, 5000, 300, 420)), a);
        QCOMPARE(avoidOverlaps({}, QPointF(100, 100), area), QPointF(100, 100));
        // A window under the wanted spot: the first free alternative (left of it).
        QCOMPARE(avoidOverlaps({QRectF(500, 0, 400, 1040)}, QPointF(550, 100), area), QPointF(188, 100));
    }
};
KORVEL_TEST_CLASS(WindowServiceTest);

#include "tst_window_service.moc"
