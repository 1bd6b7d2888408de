#include "core/l10n/app_localizations.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "features/support/presentation/messages_panel_model.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The support and localization plugins come in with the contact dialog test.

Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

const Instant kNow = Instant(std::chrono::seconds(1'765'000'000));

// Lines of two kinds have a text here; any other kind stays out of the panel.
std::optional<QString> lineText(const LocalLine& line)
{
    if (line.kind == LocalLineKind::fixReady)
        return u"Fix available"_s;
    if (line.kind == LocalLineKind::retryOutcome)
        return line.args.value(u"count"_s) + u" of "_s + line.args.value(u"total"_s) + u" worked after retrying"_s;
    return std::nullopt;
}

} // namespace

class MessagesPanelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<PreferenceStore> m_preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::optional<EnglishTranslations> m_english;

private Q_SLOTS:
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    // The strip button opens the panel over the timeline's lines that have
    // a text; opening refreshes the feed once, and a line added while open
    // shows at once.
    void theStripButtonOpensTheTimeline()
    {
        auto clock = std::make_shared<ManualClock>(kNow);
        auto local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(m_preferences), m_preferences, std::make_shared<ConversationDeletedHooks>(), clock});
        waitTask(local->addLine(LocalLineKind::fixReady, {}, kNow - std::chrono::hours(3), u"a"_s));
        waitTask(local->addLine(LocalLineKind::pythonTooOld, {}, std::nullopt, u"b"_s));
        bool enabled = true;
        auto panel = std::make_shared<MessagesPanelNotifier>(
            MessagesPanelNotifier::Deps{[&enabled] { return enabled; }, [] {}});
        int refreshes = 0;
        MessagesPanelModel model(panel, local, lineText, [&refreshes] { ++refreshes; });
        QCOMPARE(model.lines()->rowCount(), 1);

        QQuickView view;
        view.engine()->addImportPath(u"qrc:/qt/qml"_s);
        view.setInitialProperties({{u"model"_s, QVariant::fromValue(&model)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(360, 420);
        view.setColor(Qt::white);
        view.setSource(QUrl(u"qrc:/qt/qml/Korvel/Support/MessagesPanel.qml"_s));
        QVERIFY2(view.errors().isEmpty(), qPrintable(QDebug::toString(view.errors())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.rootObject()->isVisible());

        model.toggle();
        QVERIFY(model.isOpen());
        QCOMPARE(refreshes, 1);
        waitTask(local->addLine(LocalLineKind::retryOutcome, {{u"count"_s, u"2"_s}, {u"total"_s, u"3"_s}}, std::nullopt, u"c"_s));
        QCOMPARE(model.lines()->rowCount(), 2);
        QCOMPARE(model.lines()->index(1).data(MessagesTimelineModel::TextRole).toString(), u"2 of 3 worked after retrying"_s);
        QTRY_VERIFY(view.rootObject()->isVisible());
        auto* timeline = view.rootObject()->findChild<QQuickItem*>(u"messages-timeline"_s);
        QVERIFY(timeline);
        QTRY_COMPARE(timeline->property("count").toInt(), 2);
        const QString folder = qEnvironmentVariable("KORVEL_BIN_DIR") + u"/../screenshots"_s;
        QDir().mkpath(folder);
        QVERIFY(view.grabWindow().save(folder + u"/messages_panel.png"_s));

        model.toggle();
        QVERIFY(!model.isOpen());
        // Off: the strip button leads to the support screen instead.
        enabled = false;
        model.toggle();
        QVERIFY(!model.isOpen());
        QCOMPARE(refreshes, 1);
    }
};

KORVEL_TEST_CLASS(MessagesPanelTest);

#include "tst_messages_panel.moc"
