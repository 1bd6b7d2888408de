/*
 * Checks where a picked download folder ends up: as a library destination or as the
 * configuration's own folder. CommitFixture puts the collection notifier and the preset controller
 * over one database and one preference store, and starts with everything set: a chosen collection,
 * a save location and the vault on. The commit works through those two shared objects, so the
 * tests read its result from them. effectiveFolder then resolves the same state into the folder a
 * download would really get.
 */
#include "core/storage/preferences/preference_store.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/data/library_collection_watch.h"
#include "features/library/domain/library_destination_resolver.h"
#include "features/library/presentation/download_collection_destination_notifier.h"
#include "features/library/presentation/download_folder_commit.h"
#include "features/library/presentation/library_download_destination.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// A library with a "Music" collection, a chosen "Old" collection, and a
// configuration that saves into its own folder and into the vault.
struct CommitFixture : LibraryFixture {
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<DownloadCollectionDestinationNotifier> collection;
    std::shared_ptr<ActivePresetController> presets;
    std::unique_ptr<DownloadFolderCommit> commit;
    LibraryCollection music;
    LibraryCollection old;

    // The order matters: the notifier and the presets need the store, a collection must exist
    // before it can be chosen, and the commit takes the finished notifier and presets.
    CommitFixture() {
        QDir().mkpath(root);
        store = waitTask(PreferenceStore::openInFolder(QDir(dir.path()).filePath(QStringLiteral("prefs"))));
        collection = std::make_shared<DownloadCollectionDestinationNotifier>(
            DownloadCollectionDestinationNotifier::Deps{store, std::make_shared<LibraryCollectionWatch>(db), root,
                                                        [](const QString& key) { return key; }});
        presets = ActivePresetController::restore(
            std::make_shared<SettingsStore>(), std::make_shared<StoredActivePresetKeys>(store), canonicalBuiltinPresets());
        music = create(QStringLiteral("Music"));
        old = create(QStringLiteral("Old"));
        // Chosen up front, so that a commit that forgets to clear or replace the collection is
        // noticed.
        waitTask(collection->commit(old.id));
        // A copy: the controller's state changes only through updateConfig below.
        FormatPresetExtended config = presets->state().currentConfig;
        // The temp folder is the parent of the Library Root, so this location lies outside the
        // library.
        config.saveLocation = dir.path();
        config.saveToVault = true;
        waitTask(presets->updateConfig(config));
        commit = std::make_unique<DownloadFolderCommit>(
            root, std::make_shared<LibraryDestinationResolver>(repository), collection, presets);
    }

    // Reads the save location and the collection anew on each call, so it shows the state after
    // the latest commit.
    QString effectiveFolder() {
        return waitTask(resolveLibraryDownloadDestination(presets->state().currentConfig.saveLocation, root,
                                                          collection->collectionId(), repository));
    }
};

} // namespace

class DownloadFolderCommitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Library Root and a collection's own folder become the library's
    // destination; any other folder the configuration's own. Either way the
    // vault is off, and downloads then go to the picked folder.
    void aPickedFolderBecomesTheDestination_data() {
        // picked is relative to the Library Root. The two flags are the expected outcome: whether
        // "Music" becomes the chosen collection, and whether the folder is stored as the
        // configuration's own.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("musicChosen");
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("library root") << QString() << false << false;
        QTest::newRow("collection folder") << u"Music"_qs << true << false;
        // Being inside the root is not enough: no collection owns this folder, so it counts as the
        // configuration's own.
        QTest::newRow("inside the root") << u"Loose"_qs << false << true;
        QTest::newRow("outside the root") << u"../Elsewhere"_qs << false << true;
    }
    void aPickedFolderBecomesTheDestination() {
        QFETCH(QString, picked);
        QFETCH(bool, musicChosen);
        QFETCH(bool, ownFolder);
        CommitFixture f;
        // Cleaned so that paths can be compared as text: Library/../Elsewhere becomes Elsewhere,
        // next to the root.
        const QString folder = picked.isEmpty() ? f.root : QDir::cleanPath(f.folder(picked));
        // The folder has to exist before the commit, which refuses one it cannot write in.
        QDir().mkpath(folder);
        waitTask(f.commit->commit(folder));
        // "Old" was chosen before, so in the other three rows the commit has to clear it.
        QCOMPARE(f.collection->collectionId(), musicChosen ? std::optional(f.music.id) : std::nullopt);
        const FormatPresetExtended& config = f.presets->state().currentConfig;
        // For a library destination the location set by the fixture has to be gone as well, not
        // just overruled.
        QCOMPARE(config.saveLocation, ownFolder ? std::optional(folder) : std::nullopt);
        QVERIFY(!config.saveToVault);
        QCOMPARE(QDir::cleanPath(f.effectiveFolder()), folder);
    }

    // A folder no file can be made in is refused, and nothing changes.
    void aFolderThatCannotBeWrittenStoresNothing() {
        CommitFixture f;
        try {
            // "Missing" is deliberately never made. The task's exception comes out of waitTask, so
            // the next line is reached only if the commit accepted the folder.
            waitTask(f.commit->commit(f.folder(u"Missing"_qs)));
            QFAIL("the commit took a folder that does not exist");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), u"Download destination is not writable"_qs);
        }
        // These are the fixture's starting values. All three must still hold, so the refusal has
        // to come before the first of the commit's writes.
        QCOMPARE(f.collection->collectionId(), std::optional(f.old.id));
        QCOMPARE(f.presets->state().currentConfig.saveLocation, std::optional(f.dir.path()));
        QVERIFY(f.presets->state().currentConfig.saveToVault);
    }

    // The label names the chosen collection as the library's rows give it,
    // a collection made after the notifier included, and the root's folder
    // for no collection.
    void theLabelFollowsTheLibrarysCollections() {
        CommitFixture f;
        // The fixture's commit stores only an id. The name comes from the library's rows through
        // the watch and may arrive later, hence the retry.
        QTRY_COMPARE(f.collection->label(), u"Old"_qs);
        // Made when the notifier already exists, so its label can only come from a later report of
        // the watch.
        const LibraryCollection later = f.create(u"Later"_qs);
        waitTask(f.collection->commit(later.id));
        QTRY_COMPARE(f.collection->label(), u"Later"_qs);
        waitTask(f.collection->commit(std::nullopt));
        // No retry here: with no collection, the label is made from the root's path and does not
        // wait for rows.
        QCOMPARE(f.collection->label(), DownloadCollectionDestinationNotifier::rootLabel(f.root));
    }
};

KORVEL_TEST_CLASS(DownloadFolderCommitTest);
#include "tst_download_folder_commit.moc"
