#include "core/ui/app_snack_bar.h"
#include "features/home/presentation/home_screen_prompter.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class HomeScreenPrompterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An automatic start's toast carries its action into the snack bar: the
    // button's label, the time it stays, and the action run when pressed.
    void actionToastOffersItsAction()
    {
        auto clock = std::make_shared<ManualClock>();
        auto timers = std::make_shared<ManualTimerSource>(clock);
        auto bar = std::make_shared<AppSnackBar>(clock, timers);
        HomeScreenPrompter prompter([bar] { return bar.get(); },
                                    []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        int edits = 0;
        prompter.actionToast(ToastKind::success, QStringLiteral("home.autoDownloadingByPreset"),
                             {{QStringLiteral("preset"), QStringLiteral("Auto")},
                              {QStringLiteral("quality"), QStringLiteral("1080p")}},
                             QStringLiteral("common.edit"), [&edits] { ++edits; }, std::chrono::seconds(5));
        QVERIFY(bar->showing());
        const ToastData shown = bar->current();
        QCOMPARE(shown.kind, int(AppSnackBar::Success));
        QVERIFY(shown.hasAction);
        QCOMPARE(shown.actionLabel, HomeScreenPrompter::text(QStringLiteral("common.edit"), {}));
        QCOMPARE(shown.durationMs, 5000);
        bar->triggerAction();
        QCOMPARE(edits, 1);
        QVERIFY(!bar->showing());
    }
};

KORVEL_TEST_CLASS(HomeScreenPrompterTest);
#include "tst_home_screen_prompter.moc"
