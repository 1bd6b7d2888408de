/*
 * Builds a ProviderContainer in which the database, clock, preferences, desktop and live metadata
 * probe are replaced, then reads the real source execution providers from it to check that they
 * are joined correctly. The tests write rows into the same database the container uses, run a
 * service once and look at the far end: the admission slot, the recorded toasts or the
 * notification centre. The overrides have to be complete before the container is created, since
 * they are moved into it.
 */
#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "execution_tables.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/executions/data/source_execution_notification_delivery_service.h"
#include "features/executions/data/source_live_watch_processor.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "core/utils/async/permit_pool.h"
#include "features/executions/domain/source_live_admission_slot.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/executions/wiring/source_execution_providers.h"
#include "support/task_wait.h"
#include "support/own_temporary_folder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The providers wire the parts together the way the shell and the home screen read them.
class SourceExecutionProvidersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ExecutionTables> m_tables;
    // Made once with the fixture and not renewed by init, so a setting changed in one test is
    // still stored for the next.
    MemoryStore m_preferences = makeMemoryStore();
    std::shared_ptr<NotificationCenterService> m_center;
    std::unique_ptr<ProviderContainer> m_container;
    QStringList m_toasts;
    QStringList m_opened;
    // The click handler of the latest toast. It is empty until showToast has run, and init does
    // not reset it.
    std::function<void()> m_click;

private Q_SLOTS:
    void init()
    {
        m_tables = std::make_unique<ExecutionTables>();
        // Created here and not left to its provider, so the test can read the same centre the
        // container writes to.
        m_center = std::make_shared<NotificationCenterService>(m_preferences.store, m_tables->clock);
        m_toasts.clear();
        m_opened.clear();
        std::vector<ProviderOverride> overrides;
        overrides.push_back(databaseProvider.overrideWithShared(m_tables->db));
        // The tables hold their own clock type, while the provider is overridden with a pointer to
        // the Clock interface, hence the cast. Rows and services then agree on what time it is.
        overrides.push_back(clockProvider.overrideWithShared(std::static_pointer_cast<Clock>(m_tables->clock)));
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(m_preferences.store));
        overrides.push_back(firstLaunchFolderProvider.overrideWithValue(ownTemporaryFolder()));
        overrides.push_back(notificationCenterServiceProvider.overrideWithShared(m_center));
        overrides.push_back(sourceExecutionDesktopProvider.overrideWith([this](ProviderRef&) {
            SourceExecutionDesktop desktop;
            // Reports no focus, which is the case in which the presenter shows a toast.
            desktop.isFocused = []() -> QCoro::Task<bool> { co_return false; };
            desktop.showToast = [this](QString id, QString, QString body, std::function<void()> click) -> QCoro::Task<bool> {
                m_toasts << id + QLatin1Char('|') + body;
                m_click = std::move(click);
                co_return true;
            };
            desktop.openExecution = [this](const QString& id) { m_opened << id; };
            return desktop;
        }));
        overrides.push_back(sourceLiveMetadataProbeProvider.overrideWith([](ProviderRef&) {
            // Replaces the call to yt-dlp. The id is whatever follows "v=" in the address, so one
            // ending in "v=s1" yields "s1", and the video is reported as live so that the watch
            // can admit it.
            return std::make_shared<YtDlpLiveMetadataProbe>([](QString url, int) -> QCoro::Task<YtDlpVideoInfo> {
                YtDlpVideoInfo info;
                info.id = url.section(QStringLiteral("v="), 1);
                info.liveStatus = QStringLiteral("is_live");
                co_return info;
            });
        }));
        m_container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void cleanup()
    {
        // The container is disposed of while the database still exists, because its services work
        // on it. The tables go last.
        m_container->dispose();
        m_container.reset();
        m_tables.reset();
    }

    // Preparation and the live watch share one pool; probes have their own.
    void thePermitPoolsAreShared()
    {
        // Compares addresses, not contents: two reads must give the same pool. Separate pools
        // would each grant their own permits and together exceed the limit of 2.
        QCOMPARE(&m_container->read(sourcePreparationPermitPoolProvider), &m_container->read(sourcePreparationPermitPoolProvider));
        QCOMPARE(m_container->read(sourcePreparationPermitPoolProvider).capacity(), 2);
        QCOMPARE(m_container->read(sourceLiveProbePermitPoolProvider).capacity(), 1);
    }

    void theLiveWatchHandsAdmittedExecutionsToTheSlot()
    {
        QStringList admitted;
        // The slot is filled before the processor runs. The callback refers to a local list, so it
        // must not be called once this test has returned.
        m_container->read(sourceLiveAdmissionProvider).admit = [&admitted](const QString& id) { admitted << id; };
        m_tables->addSession(QStringLiteral("e1"));
        // next_probe_at equals the current time of the shared clock, which makes the item due at
        // once without moving the clock.
        m_tables->addItem(QStringLiteral("e1"), QStringLiteral("s1"), 0, QStringLiteral("skeleton"),
                          {{QStringLiteral("trigger_kind"), QStringLiteral("liveWatch")},
                           {QStringLiteral("canonical_media_id"), QStringLiteral("s1")},
                           {QStringLiteral("next_probe_at"), m_tables->now()}});
        auto& processor = m_container->read(sourceLiveWatchProcessorProvider);
        QVERIFY(processor.ownerId().startsWith(QStringLiteral("app-")));
        // The prefix takes 4 of the 40 characters, which leaves 36 for the part that tells
        // runtimes apart.
        QCOMPARE(processor.ownerId().size(), 40);
        const SourceLiveWatchProcessResult result = waitTask(processor.processOneDue());
        QCOMPARE(result.outcome, SourceLiveWatchProcessOutcome::admitted);
        QCOMPARE(admitted, QStringList{"e1"});
    }

    void aFinishedExecutionReachesTheDesktopAndTheCentre()
    {
        m_tables->addSession(QStringLiteral("e1"), QStringLiteral("completed"));
        m_tables->addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("completed"));
        // The same service object is used again after the switch is turned off below, so it has to
        // look at the setting when it publishes, not when it is created.
        auto& delivery = m_container->read(sourceExecutionNotificationDeliveryProvider);
        QVERIFY(delivery.ownerId().startsWith(QStringLiteral("app-")));
        QCOMPARE(waitTask(delivery.publishPending()), 1);
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.front().startsWith(QStringLiteral("source-execution-e1|")));
        QCOMPARE(m_center->notifications().size(), 1);
        QCOMPARE(m_center->notifications().front().title, QStringLiteral("Title e1"));
        // Runs the whole way back: toast click, delivery service, desktop, openExecution.
        m_click();
        QCOMPARE(m_opened, QStringList{"e1"});

        // With the settings' switch off, the next result is consumed unseen.
        waitTask(m_container->read(settingsProvider).set(Settings::notificationsEnabled, false));
        QVERIFY(!m_container->read(settingsProvider).state().notificationsEnabled);
        m_tables->addSession(QStringLiteral("e2"), QStringLiteral("failed"));
        m_tables->addItem(QStringLiteral("e2"), QStringLiteral("w1"), 0, QStringLiteral("failed"));
        // The result of e2 counts as handled, while the number of toasts stays at the one shown
        // for e1.
        QCOMPARE(waitTask(delivery.publishPending()), 1);
        QCOMPARE(m_toasts.size(), 1);
    }
};

KORVEL_TEST_CLASS(SourceExecutionProvidersTest);
#include "tst_source_execution_providers.moc"
