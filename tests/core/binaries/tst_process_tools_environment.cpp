/*
 * Reads the tools environment out of a provider container in which paths, clock and timers are
 * replaced, and checks what it was filled with. Each test builds its own container from the shared
 * inputs, adding a preference store or a failing path service where the case needs one. The
 * environment itself is never overridden, so the code that assembles it really runs.
 */
#include "core/binaries/process_tools_environment.h"
#include "core/binaries/ytdlp_auto_update_key.h"
#include "core/errors/app_exception.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A machine whose support folder cannot be made.
class NoSupportFolder final : public PathService {
public:
    explicit NoSupportFolder(QString temporary) : m_temporary(std::move(temporary)) {}
    QString applicationSupportDirectory() const override
    {
        // Throwing, not returning an empty path, is what sends the environment to its fallback
        // folder.
        throw AppException::storage(QStringLiteral("no support folder"), QString());
    }
    QString applicationCacheDirectory() const override { return m_temporary; }
    QString temporaryDirectory() const override { return m_temporary; }

private:
    QString m_temporary;
};

} // namespace

// The tool services take the process's own inputs from the container, with
// nothing put in place over their environment.
class ProcessToolsEnvironmentTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    // Must stay declared after the clock: members are initialised in declaration order, and this
    // one is built from m_clock.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>(m_clock);

    // The preference store is deliberately left out of this list; a test that needs one appends it
    // before building the container.
    std::vector<ProviderOverride> inputs(std::shared_ptr<PathService> paths) const
    {
        return {pathServiceProvider.overrideWithShared(std::move(paths)), clockProvider.overrideWithShared(m_clock),
                timerSourceProvider.overrideWithShared(m_timers)};
    }
    std::shared_ptr<PathService> fixedPaths() const
    {
        return std::make_shared<FixedPathService>(m_dir.filePath(QStringLiteral("support")),
                                                  m_dir.filePath(QStringLiteral("cache")));
    }

private Q_SLOTS:
    void takesTheSupportFolderClockAndTimersOfTheProcess()
    {
        ProviderContainer container(inputs(fixedPaths()));
        // Holds a reference into what the container provides, so the container has to outlive it.
        const ToolsEnvironment& environment = container.read(toolsEnvironmentProvider);
        QCOMPARE(environment.supportFolder, m_dir.filePath(QStringLiteral("support")));
        // Compares pointers, so an equal but separate clock would fail here.
        QCOMPARE(environment.clock.get(), m_clock.get());
        QCOMPARE(environment.timers.get(), m_timers.get());
        // Without a preference store there is no choice to read: the services keep their own default.
        QVERIFY(std::dynamic_pointer_cast<const YtdlpAutoUpdateOn>(environment.autoUpdate));
    }

    void readsTheAutoUpdateChoiceAtEachAsk()
    {
        const auto store = std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
        std::vector<ProviderOverride> overrides = inputs(fixedPaths());
        overrides.push_back(sharedPreferencesProvider.overrideWithShared(store));
        ProviderContainer container(std::move(overrides));
        const ToolsEnvironment& environment = container.read(toolsEnvironmentProvider);
        // An empty store answers true: auto-update is on until someone turns it off.
        QVERIFY(environment.autoUpdate->enabled());
        QVERIFY(waitTask(store->setBool(ytdlpAutoUpdatePreferenceKey, false)));
        // The environment was read before the write and is not read again, so a choice copied at
        // construction would still say true here.
        QVERIFY(!environment.autoUpdate->enabled());
    }

    void fallsBackToAPrivateFolderOfThisRunWithoutASupportFolder()
    {
        const QString temporary = m_dir.filePath(QStringLiteral("private-tmp"));
        // filePath() only composes a name, so the folder has to be made before it can hold the
        // fallback.
        QVERIFY(QDir().mkpath(temporary));
        ProviderContainer container(inputs(std::make_shared<NoSupportFolder>(temporary)));
        const QString folder = container.read(toolsEnvironmentProvider).supportFolder;
        // absolutePath() of the folder is its parent, so this demands a direct child of the
        // temporary directory.
        QCOMPARE(QFileInfo(folder).absolutePath(), temporary);
        QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("korvel-tools-")));
        // Reading the environment has already created the folder; no service had to ask for it.
        QVERIFY(QFileInfo(folder).isDir());
    }
};

KORVEL_TEST_CLASS(ProcessToolsEnvironmentTest);
#include "tst_process_tools_environment.moc"
