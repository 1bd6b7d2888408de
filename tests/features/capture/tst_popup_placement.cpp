/*
 * Tests where the popup is placed and which positions are remembered. The placement function
 * weighs a saved position, the known displays and the areas to avoid, and falls back to the bottom
 * right corner of the primary display. The position memory stores window moves through the
 * preference store but leaves out a move the program announced beforehand. The locale rows check
 * how a system locale name is reduced to a language code the capture feature speaks.
 */
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/capture/data/capture_preference_stores.h"
#include "features/capture/domain/popup_placement.h"
#include "features/capture/presentation/popup_position_memory.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The two displays lie side by side: the first ends at x = 1280, where the second begins, and
// together they reach x = 2304.
const QRectF kPrimaryDisplay(0, 0, 1280, 800);
const QRectF kSecondDisplay(1280, 0, 1024, 768);

} // namespace

class TstPopupPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The part before "_" or "-" is taken in lower case. A language that is not offered, and an
    // empty name, both give "en".
    void localeCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("region") << "pt_BR" << "pt";
        QTest::newRow("script") << "zh-Hans" << "zh";
        QTest::newRow("unspoken") << "sv_SE" << "en";
        QTest::newRow("upper case") << "AR_EG" << "ar";
        QTest::newRow("bare") << "tr" << "tr";
        QTest::newRow("empty") << "" << "en";
    }
    void localeCodes() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(captureLocaleCode(name), code);
    }

    // An empty saved means no stored position, an empty displays that the screens could not be
    // read, and an empty expected that no position can be given.
    void placement_data() {
        QTest::addColumn<std::optional<WindowPosition>>("saved");
        QTest::addColumn<std::optional<PopupDisplays>>("displays");
        QTest::addColumn<QList<QRectF>>("avoid");
        QTest::addColumn<std::optional<QPointF>>("expected");
        const PopupDisplays two{{kPrimaryDisplay, kSecondDisplay}, kPrimaryDisplay};
        // A popup of 300 by 420 with a margin of 24 on the right and below: x = 1280 - 24 - 300 =
        // 956 and y = 800 - 24 - 420 = 356.
        const QPointF corner(1280 - 24 - 300, 800 - 24 - 420);
        QTest::newRow("nothing saved") << std::optional<WindowPosition>{} << std::optional(two) << QList<QRectF>{}
                                       << std::optional(corner);
        // Fits whole on the second display: it spans x 1400 to 1700 and y 100 to 520, so it is
        // kept.
        QTest::newRow("saved on the second display")
            << std::optional(WindowPosition{1400, 100}) << std::optional(two) << QList<QRectF>{}
            << std::optional(QPointF(1400, 100));
        // x = 3000 lies beyond the 2304 where the last display ends.
        QTest::newRow("saved on a display gone") << std::optional(WindowPosition{3000, 100}) << std::optional(two)
                                                 << QList<QRectF>{} << std::optional(corner);
        // The right edge would be at 1000 + 300 = 1300, which is 20 past the display's 1280.
        // Partly visible is not enough, so the corner is used.
        QTest::newRow("saved partly outside") << std::optional(WindowPosition{1000, 100})
                                              << std::optional(PopupDisplays{{kPrimaryDisplay}, kPrimaryDisplay}) << QList<QRectF>{}
                                              << std::optional(corner);
        // With no displays to check against, the saved position is taken as it is, even a negative
        // one.
        QTest::newRow("screens unreadable") << std::optional(WindowPosition{-50, -50})
                                            << std::optional<PopupDisplays>{} << QList<QRectF>{}
                                            << std::optional(QPointF(-50, -50));
        // With nothing saved and no primary display there is no corner to fall back to, even
        // though a display is listed.
        QTest::newRow("no primary") << std::optional<WindowPosition>{}
                                    << std::optional(PopupDisplays{{kPrimaryDisplay}, std::nullopt}) << QList<QRectF>{}
                                    << std::optional<QPointF>{};
        // The picture-in-picture window in the corner: the popup goes above it.
        const QRectF pip(1280 - 24 - 320, 800 - 24 - 180, 320, 180);
        // That window covers x 936 to 1256 and y 596 to 776, which overlaps the corner position.
        // The popup keeps x = 956 and moves up to y = 596 - 12 - 420 = 164, leaving a gap of 12.
        QTest::newRow("above the picture-in-picture window")
            << std::optional<WindowPosition>{} << std::optional(two) << QList<QRectF>{pip}
            << std::optional(QPointF(corner.x(), pip.top() - 12 - 420));
    }
    void placement() {
        QFETCH(std::optional<WindowPosition>, saved);
        QFETCH(std::optional<PopupDisplays>, displays);
        QFETCH(QList<QRectF>, avoid);
        QFETCH(std::optional<QPointF>, expected);
        QCOMPARE(popupPlacement(saved, displays, avoid), expected);
    }

    // The popup's own move is not the user's choice; the next move is.
    void onlyTheUsersMovesAreRemembered() {
        const auto preferences = std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
        const auto store = std::make_shared<SharedPreferencesWindowPositionStore>(preferences);
        const auto clock = std::make_shared<ManualClock>();
        const auto timers = std::make_shared<ManualTimerSource>(clock);
        PopupPositionMemory memory(store, timers);
        memory.programMoveStarting();
        waitTask(memory.windowMoved(QPointF(956, 356)));
        // Nothing has been stored, not even the announced position.
        QVERIFY(!waitTask(store->read()));
        // The announcement covered a single move and was used up by the one above, so this one is
        // stored.
        waitTask(memory.windowMoved(QPointF(10, 20)));
        QCOMPARE(waitTask(store->read()), (WindowPosition{10, 20}));
        // An announced move that never came lapses after half a second.
        memory.programMoveStarting();
        // Without this lapse the next move would be taken for the announced one, and the user's
        // choice of (30, 40) would be lost.
        timers->advance(std::chrono::milliseconds(500));
        waitTask(memory.windowMoved(QPointF(30, 40)));
        QCOMPARE(waitTask(store->read()), (WindowPosition{30, 40}));
    }
};

KORVEL_TEST_CLASS(TstPopupPlacement);
#include "tst_popup_placement.moc"
