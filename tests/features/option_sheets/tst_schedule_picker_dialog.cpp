#include "features/option_sheets/presentation/schedule_picker_dialog.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "sheet_shots.h"

#include <QQuickView>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

std::shared_ptr<ManualClock> clockAt(const QString& localTime) {
    return std::make_shared<ManualClock>(fromDateTime(QDateTime::fromString(localTime, Qt::ISODate)));
}

QDateTime local(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// A still scene to open the dialog over.
auto plainScene() {
    return makeView("import QtQuick\nimport Korvel.Theme\nRectangle { color: Theme.roles.background\n"
                    " width: 520; height: 620; Component.onCompleted: Theme.animationsDisabled = true }");
}

} // namespace

// The schedule question: its proposed start, the past check as time goes
// by, and the repeat it hands back.
class SchedulePickerDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void aPastStartBlocksConfirming() {
        const auto clock = clockAt(QStringLiteral("2026-03-11T10:07:30"));
        SchedulePickerDialogModel model(clock, QLocale(QLocale::English));
        QCOMPARE(model.selected(), local(QStringLiteral("2026-03-11T11:10:00")));
        QVERIFY(!model.inPast());
        model.pickTime(9, 30);
        QCOMPARE(model.selected(), local(QStringLiteral("2026-03-11T09:30:00")));
        QVERIFY(model.inPast());
        model.confirm();
        QVERIFY(!model.isFinished());
        model.pickDate(QDate(2026, 3, 12));
        QCOMPARE(model.selected(), local(QStringLiteral("2026-03-12T09:30:00")));
        // The open dialog's start falls behind the clock.
        clock->advance(std::chrono::hours(24));
        QVERIFY(model.inPast());
        clock->set(fromDateTime(local(QStringLiteral("2026-03-11T12:00:00"))));
        model.confirm();
        QVERIFY(model.isFinished());
        QCOMPARE(model.result()->dateTime, local(QStringLiteral("2026-03-12T09:30:00")));
        QCOMPARE(model.result()->recurrence, RecurrenceRule{});
        QCOMPARE(model.firstDate(), QDate(2026, 3, 11));
        QCOMPARE(model.lastDate(), QDate(2027, 3, 11));
        QCOMPARE(model.dayLabels().first(), QStringLiteral("M"));
    }

    // Through the dialog on screen: the custom repeat starts on the chosen
    // day, other repeats keep its days, and Schedule hands the rule back.
    void theDialogHandsBackTheRepeat() {
        auto view = plainScene();
        QVERIFY(view);
        auto choosing = SchedulePickerDialog::show(view->rootObject(), clockAt(QStringLiteral("2026-03-11T10:07:30")));
        QQuickItem* custom = waitForItem(*view, QStringLiteral("schedule-repeat-4"));
        QVERIFY(custom);
        click(custom);
        QQuickItem* friday = waitForItem(*view, QStringLiteral("schedule-day-5"));
        QVERIFY(friday);
        QTRY_VERIFY(findItem(view->contentItem(), QStringLiteral("schedule-day-3"))->property("selected").toBool());
        click(friday);
        click(findItem(view->contentItem(), QStringLiteral("schedule-day-3")));
        QTRY_VERIFY(friday->property("selected").toBool());
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/shots/option_sheets/schedule_picker.png")));
        click(findItem(view->contentItem(), QStringLiteral("schedule-repeat-1")));
        click(findItem(view->contentItem(), QStringLiteral("schedule-repeat-4")));
        QTRY_VERIFY(friday->property("selected").toBool());
        click(findItem(view->contentItem(), QStringLiteral("schedule-confirm")));
        const std::optional<ScheduleChoice> chosen = waitTask(std::move(choosing));
        QVERIFY(chosen);
        QCOMPARE(chosen->dateTime, local(QStringLiteral("2026-03-11T11:10:00")));
        QCOMPARE(chosen->recurrence, (RecurrenceRule{RecurrenceType::weekly, {5}}));
    }

    // The time popup by the keyboard alone: it opens with the hour wheel
    // in focus, the arrows turn a wheel, Tab goes to the next one and Enter
    // takes the time.
    void theTimeIsSetByTheKeyboard() {
        auto view = plainScene();
        QVERIFY(view);
        auto choosing = SchedulePickerDialog::show(view->rootObject(), clockAt(QStringLiteral("2026-03-11T10:07:30")));
        QQuickItem* time = waitForItem(*view, QStringLiteral("schedule-time"));
        QVERIFY(time);
        click(time);
        QVERIFY(openedDialog(*view, QStringLiteral("schedule-time-popup")));
        QTRY_VERIFY(view->activeFocusItem() == findItem(view->contentItem(), QStringLiteral("schedule-hours")));
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QTRY_VERIFY(view->activeFocusItem() == findItem(view->contentItem(), QStringLiteral("schedule-minutes")));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.get(), Qt::Key_Down);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_COMPARE(time->property("text").toString(), QLocale().toString(QTime(10, 13), QLocale::ShortFormat));
        click(findItem(view->contentItem(), QStringLiteral("schedule-confirm")));
        const std::optional<ScheduleChoice> chosen = waitTask(std::move(choosing));
        QVERIFY(chosen);
        QCOMPARE(chosen->dateTime, local(QStringLiteral("2026-03-11T10:13:00")));
    }

    void screenshots_data() { addShotThemeRows(); }
    // The picker with a custom repeat and its days, then its date and time
    // popups, for a look in both themes and mirrored in Arabic; run again
    // with QT_SCALE_FACTOR=1.5 for the scaled set.
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>(language);
        auto view = makeView(kThemedHostScene, {{QStringLiteral("dark"), dark}}, QSize(600, 640));
        QVERIFY(view);
        auto choosing = SchedulePickerDialog::show(view->rootObject(), clockAt(QStringLiteral("2026-03-11T10:07:30")));
        QQuickItem* custom = waitForItem(*view, QStringLiteral("schedule-repeat-4"));
        QVERIFY(custom);
        click(custom);
        QVERIFY(waitForItem(*view, QStringLiteral("schedule-day-5")));
        const QString suffix = shotSuffix(*view);
        const auto shoot = [&](const QString& name) {
            QVERIFY(waitForStillWindow(view.get()));
            QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/shots/option_sheets/") + name + suffix +
                                              QStringLiteral(".png")));
        };
        shoot(QStringLiteral("schedule_picker_"));
        click(findItem(view->contentItem(), QStringLiteral("schedule-date")));
        // Each popup takes the size of what it holds, drawn over its own background.
        const auto sizedByItsContent = [](QObject* popup) {
            return popup && popup->property("width").toReal() > 100 &&
                   popup->property("width").toReal() >= popup->property("implicitContentWidth").toReal() &&
                   popup->property("height").toReal() >= popup->property("implicitContentHeight").toReal();
        };
        QObject* date = openedDialog(*view, QStringLiteral("schedule-date-popup"));
        QVERIFY(sizedByItsContent(date));
        // The calendar reads along the language: right to left in Arabic,
        // the previous month at the start edge.
        const auto x = [&](const QString& name) {
            QQuickItem* item = findItem(view->contentItem(), name);
            return item ? item->mapToScene(QPointF()).x() : -1;
        };
        QCOMPARE(x(QStringLiteral("schedule-previous-month")) > x(QStringLiteral("schedule-next-month")),
                 language == QStringLiteral("ar"));
        shoot(QStringLiteral("schedule_date_"));
        QMetaObject::invokeMethod(date, "close");
        click(findItem(view->contentItem(), QStringLiteral("schedule-time")));
        QObject* time = openedDialog(*view, QStringLiteral("schedule-time-popup"));
        QVERIFY(sizedByItsContent(time));
        shoot(QStringLiteral("schedule_time_"));
        QMetaObject::invokeMethod(time, "close");
        click(findItem(view->contentItem(), QStringLiteral("schedule-cancel")));
        QCOMPARE(waitTask(std::move(choosing)), std::nullopt);
        m_english.reset();
        m_english = std::make_unique<EnglishTranslations>();
    }
};

KORVEL_TEST_CLASS(SchedulePickerDialogTest);
#include "tst_schedule_picker_dialog.moc"
