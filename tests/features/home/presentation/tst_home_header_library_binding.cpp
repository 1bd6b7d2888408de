/*
 * Drives the home header's location control with the providers in place and only the prompts
 * answered by the test. The setup builds a container from three overrides and a row model, and the
 * binding made from both is held by each test while it presses the control, picks a collection or
 * invalidates the root. Outcomes are read from the row's label, its changed signal, the stored
 * preference and the counters the prompts write into the test object. Most of these steps finish
 * on the event loop, so the checks that follow them wait.
 */
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/command_bar/command_bar_fixture.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/home/presentation/home_header_library_binding.h"
#include "features/library/data/library_repository.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/wiring/library_providers.h"
#include "support/quick_scene.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>

// A statically linked QML plugin needs a reference like this, or the linker may drop it and the
// engine cannot find its types.
Q_IMPORT_QML_PLUGIN(Korvel_CommandBarPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// With animations off, the wait for the popover's opened state does not depend on how long a
// transition runs.
const QByteArray kHeaderLibraryHost = R"(
import QtQuick
import Korvel.Theme
Rectangle {
    color: Theme.roles.background
    Component.onCompleted: Theme.animationsDisabled = true
}
)";

} // namespace

// The header's location control bound to the real library providers: a
// database file, the preference store and a Library Root in a temp folder.
class HomeHeaderLibraryBindingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CommandBarFixture> m_fx;
    std::shared_ptr<AppDatabase> m_db;
    // The folder is named Library, which is also the label the tests expect while no collection is
    // chosen.
    QString m_root;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AutomationRowModel> m_row;
    int m_confirmations = 0;
    // Qt Test runs every test function on the same object, so init sets this back to true after a
    // test has refused the root.
    bool m_rootConfirmed = true;
    QStringList m_errors;

    // The prompts answered by the test, which counts them.
    class TestPrompts final : public HeaderLibraryPrompts {
    public:
        explicit TestPrompts(HomeHeaderLibraryBindingTest& test)
            : m_test(test)
        {
        }
        // This hands on the test's own coroutine, so its frame refers to the test object and does
        // not depend on this prompts object staying alive.
        QCoro::Task<bool> ensureRootConfirmed(QPointer<QObject>) override { return m_test.answerConfirmation(); }
        void showError(const QString& message) override { m_test.m_errors << message; }

    private:
        HomeHeaderLibraryBindingTest& m_test;
    };

    std::shared_ptr<HeaderLibraryPrompts> deps() { return std::make_shared<TestPrompts>(*this); }
    // The result is null for a brand without library destinations. The caller has to keep it for
    // as long as the control should follow the destination.
    std::unique_ptr<HomeHeaderLibraryBinding> bind(const BrandConfig& brand)
    {
        return HomeHeaderLibraryBinding::bind(brand, CurrentValue(*m_container, downloadCollectionDestinationProvider),
                                              LibraryDestinationSources::of(*m_container), *m_row, deps());
    }
    // The count rises before the answer is given, so a test can wait on it to know that the
    // question was reached.
    QCoro::Task<bool> answerConfirmation()
    {
        ++m_confirmations;
        co_return m_rootConfirmed;
    }
    // Reads the preference store directly, which shows that a choice was written and not just held
    // by the notifier.
    std::optional<QString> storedCollection() const
    {
        return m_fx->data.memory.store->getString(DownloadCollectionDestinationNotifier::preferenceKey);
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<CommandBarFixture>(PreferenceEntries{}, false);
        // The database file lies in the fixture's folder, so the fixture is made first and
        // released last.
        m_db = std::make_shared<AppDatabase>(m_fx->downloads.filePath(QStringLiteral("korvel.db")));
        m_root = m_fx->downloads.filePath(QStringLiteral("Library"));
        QDir().mkpath(m_root);
        // The container shares the database and the store with the test, which can then inspect
        // the store and close the database itself.
        m_container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            databaseProvider.overrideWithShared(m_db),
            sharedPreferencesProvider.overrideWithShared(m_fx->data.memory.store),
            libraryRootProvider.overrideWithValue(m_root)});
        m_row = std::make_unique<AutomationRowModel>(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        m_confirmations = 0;
        m_rootConfirmed = true;
        m_errors.clear();
    }
    void cleanup()
    {
        // The order matters: the row goes first, then the container whose providers use the
        // database, then the database once its close has finished, and last the fixture that holds
        // the file's folder.
        m_row.reset();
        m_container->dispose();
        m_container.reset();
        QCoro::waitFor(m_db->close());
        m_db.reset();
        m_fx.reset();
    }

    // Without library destinations the control keeps the save-location edit.
    void aBrandWithoutTheLibraryKeepsTheSaveLocationEdit()
    {
        const auto binding = bind(KorvelBrand());
        QVERIFY(!binding);
        QVERIFY(!m_row->libraryDestination());
        // A bare object is enough as the view, because this path asks for a folder and opens no
        // popover.
        QObject view;
        m_row->pressLocation(&view);
        QTRY_COMPARE(m_fx->wantedFolders.size(), 1);
        QCOMPARE(m_confirmations, 0);
    }

    // Dunvale: the control names the Library Root, opens the popover only over
    // a confirmed root, and a picked collection is stored and named.
    void theControlShowsAndStoresTheLibraryDestination()
    {
        const auto binding = bind(DunvaleBrand());
        QVERIFY(binding);
        QVERIFY(m_row->libraryDestination());
        QCOMPARE(m_row->locationLabel(), QStringLiteral("Library"));
        // The collection is created before the popover loads its entries, so it can be found among
        // them by id.
        const LibraryCollection films =
            waitTask(m_container->read(libraryRepositoryProvider).createCollection(m_root, QStringLiteral("Films"), {}))
                .dataOrThrow();

        auto view = makeView(kHeaderLibraryHost, {}, QSize(900, 600));
        QVERIFY(view);
        m_rootConfirmed = false;
        m_row->pressLocation(view->rootObject(), QRectF(400, 40, 176, 40));
        // Waiting for the question first gives the next check its meaning: the popover is absent
        // after a refusal, not merely before the press was handled.
        QTRY_COMPARE(m_confirmations, 1);
        QVERIFY(!findAnywhere(*view, QStringLiteral("library-destination-popover")));

        m_rootConfirmed = true;
        QSignalSpy changed(m_row.get(), &AutomationRowModel::changed);
        m_row->pressLocation(view->rootObject(), QRectF(400, 40, 176, 40));
        QObject* popover = nullptr;
        // The condition is evaluated again on each try and assigns the pointer as it goes. Being
        // found is not enough, since the object can exist before it has opened.
        QTRY_VERIFY((popover = findAnywhere(*view, QStringLiteral("library-destination-popover"))) &&
                    popover->property("opened").toBool());
        auto* model = popover->property("model").value<LibraryDestinationDialogModel*>();
        QVERIFY(model);
        QTRY_COMPARE(model->loadState(), LibraryDestinationLoad::loaded);
        const QList<LibraryDestinationEntry> entries = model->entries();
        // Stays at -1 if the collection is not listed. The later check for more than 0 rules that
        // out and also index 0, which is the root's entry.
        int filmsEntry = -1;
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).id == films.id)
                filmsEntry = i;
        QCOMPARE(entries.first().label, QStringLiteral("Library"));
        QVERIFY(filmsEntry > 0);
        model->choose(filmsEntry);
        QTRY_COMPARE(storedCollection(), std::optional(films.id));
        QTRY_COMPARE(m_row->locationLabel(), QStringLiteral("Films"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(m_errors.isEmpty());
    }

    // A new Library Root makes the destination again; the control follows
    // the new one.
    void theControlFollowsARebuiltDestination()
    {
        const auto binding = bind(DunvaleBrand());
        const LibraryCollection music =
            waitTask(m_container->read(libraryRepositoryProvider).createCollection(m_root, QStringLiteral("Music"), {}))
                .dataOrThrow();
        QSignalSpy changed(m_row.get(), &AutomationRowModel::changed);
        // The override still gives the same path, so the collection created above belongs to the
        // root after the rebuild too.
        m_container->invalidate(libraryRootProvider);
        QTRY_VERIFY(!changed.isEmpty());
        // Signals from the rebuild are dropped here, so the next wait can be met only by the
        // commit.
        changed.clear();
        // Only a binding on the new destination hears this commit.
        waitTask(m_container->read(downloadCollectionDestinationProvider).commit(music.id));
        QTRY_VERIFY(!changed.isEmpty());
        QTRY_COMPARE(m_row->locationLabel(), QStringLiteral("Music"));
        QCOMPARE(storedCollection(), std::optional(music.id));
    }
};

KORVEL_TEST_CLASS(HomeHeaderLibraryBindingTest);
#include "tst_home_header_library_binding.moc"
