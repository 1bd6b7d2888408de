/*
 * Moves finished downloads into the vault and checks the files, the database rows and the order of
 * the steps between them. The service under test works on a real database and real folders, while
 * its hooks for encrypting, flushing and forgetting images are replaced by ones that also record
 * what happened. A successful move encrypts the files, flushes the objects folder, commits and
 * then removes the plain copies. The failing cases stop at different points before the commit, and
 * each checks that the download is left as it was.
 */
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_repository.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// The hooks capture this, so a fixture must stay where it was built: a copy would share a service
// that still writes to the first one's counters. The service is declared last, so the fixture lets
// go of it before the members its hooks use are destroyed.
struct MoveFixture {
    VaultFixture vault;
    std::shared_ptr<VaultCapacityRepository> capacity = std::make_shared<VaultCapacityRepository>(vault.db);
    std::shared_ptr<const SecretBytes> key = std::make_shared<const SecretBytes>(SoftwareVaultCryptoService::generateMasterKey());
    // Read by the hooks and helpers at the time they run, so a test may point it elsewhere,
    // provided it does so before calling completed().
    QString folder = vault.path(QStringLiteral("Downloads"));
    int encryptions = 0;
    bool truncateObjects = false;
    QStringList evicted;
    // What the disk held each time the objects folder was flushed.
    QStringList syncs;
    std::shared_ptr<VaultMoveService> moves;

    MoveFixture() {
        VaultMoveService::Deps deps;
        deps.database = vault.db;
        deps.repository = std::make_shared<VaultRepository>(vault.db);
        deps.capacity = capacity;
        deps.paths = vault.paths;
        // The parameters are taken by value because this is a coroutine: it is suspended while the
        // worker encrypts, and references to the caller's arguments might not last that long.
        deps.encrypt = [this](QString source, QString destination, std::shared_ptr<const SecretBytes> masterKey,
                              QString objectId) -> QCoro::Task<VaultEncryptResult> {
            ++encryptions;
            VaultEncryptResult result = co_await encryptFileOnWorker(source, destination, masterKey, objectId);
            // Cuts one byte off the finished file but leaves result.cipherSize as it was. The size
            // reported and the size on disk then disagree, as after an incomplete write.
            if (truncateObjects)
                QFile::resize(destination, result.cipherSize - 1);
            co_return result;
        };
        deps.forgetImage = [this](QString url) { evicted << url; };
        // Records instead of flushing. Each entry gives the number of files present and whether
        // clip.mp4 still exists, so the moment of the flush can be checked after the move is over.
        deps.syncFolder = [this](const QString& synced) {
            syncs << QStringLiteral("%1: %2 objects, plain %3")
                         .arg(QFileInfo(synced).fileName())
                         .arg(QDir(synced).entryList(QDir::Files).size())
                         .arg(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("clip.mp4"))) ? "kept" : "gone");
        };
        moves = std::make_shared<VaultMoveService>(std::move(deps));
    }

    // Writes the file and adds the matching row, always with the status "completed"; a test that
    // needs another status changes the row afterwards.
    qint64 completed(const QString& fileName, const QByteArray& bytes, const QString& method = QStringLiteral("direct")) {
        writeFile(QDir(folder).filePath(fileName), bytes);
        return vault.insertDownload(folder, fileName, QStringLiteral("completed"), method);
    }
    VaultMoveOutcome move(qint64 id) { return waitTask(moves->moveToVault(id, key, {})); }
    // The table name is joined into the SQL as it stands, so pass only fixed names.
    qint64 count(const QString& table) { return vault.integer(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    // Has no WHERE clause, so it speaks for a particular move only while the table holds a single
    // operation.
    QString operationPhase() { return vault.text(QStringLiteral("SELECT phase FROM vault_operations")); }
    QStringList objectFiles() { return QDir(vault.paths->objectsDir()).entryList(QDir::Files); }
};

QStringList vaultBlockerNames(const VaultMoveOutcome& outcome) {
    QStringList names;
    for (const auto reason : outcome.blockers)
        names << toString(reason);
    return names;
}

} // namespace

class TstVaultMove : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDownloadAndItsSideFilesBecomeOneItem() {
        MoveFixture f;
        // 3 MiB and 17 bytes, 3145745 in all, so the content does not end on a whole MiB.
        const QByteArray media = QByteArray(3 * 1024 * 1024 + 17, 'm');
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), media);
        writeFile(QDir(f.folder).filePath(QStringLiteral("clip.en.vtt")), "WEBVTT");
        writeFile(QDir(f.folder).filePath(QStringLiteral("clip.info.json")), "{}");
        writeFile(QDir(f.folder).filePath(QStringLiteral("clip.webp")), "RIFF");
        // Differs from clip.webp only in its capital letter, so the match on the stem must respect
        // case. The test needs a file system that does so too; on another, this write would
        // overwrite clip.webp.
        writeFile(QDir(f.folder).filePath(QStringLiteral("Clip.webp")), "other stem");
        f.vault.exec(QStringLiteral("INSERT INTO download_tags (download_id, tag) VALUES (?1, 'b'), (?1, 'a')"), {id});

        QList<std::pair<int, int>> steps;
        const VaultMoveOutcome outcome =
            waitTask(f.moves->moveToVault(id, f.key, [&steps](int done, int total) { steps.append({done, total}); }));
        QVERIFY(outcome.kind == VaultMoveOutcome::Kind::success);
        // Progress is reported once per file and counts upwards: one media file and three side
        // files make four steps.
        QVERIFY(steps == (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
        // Every object has its name on the disk before the commit, and the plain files wait for it.
        QCOMPARE(f.syncs, QStringList{QStringLiteral("objects: 4 objects, plain kept")});

        QCOMPARE(f.count(QStringLiteral("vault_items")), 1);
        // The inner query sorts by rowid, so the roles are joined in the order in which their rows
        // were inserted, with the media file first.
        QCOMPARE(f.vault.text(QStringLiteral("SELECT group_concat(role, ',') FROM (SELECT role FROM vault_objects ORDER BY rowid)")),
                 QStringLiteral("primary,subtitle,sidecar,thumbnail"));
        // The total counts plain bytes, not encrypted ones: 3145745 for the media, then 6 for
        // "WEBVTT", 2 for "{}" and 4 for "RIFF", which gives 3145757.
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT total_size_bytes FROM vault_items")), qint64(media.size() + 6 + 2 + 4));
        QCOMPARE(f.operationPhase(), QStringLiteral("committed"));
        QCOMPARE(f.count(QStringLiteral("vault_capacity_reservations")), 0);
        const QString itemId = f.vault.text(QStringLiteral("SELECT id FROM vault_items"));
        // The download row stays but no longer holds its source address; it points to the vault
        // item instead.
        QCOMPARE(f.vault.text(QStringLiteral("SELECT url FROM downloads WHERE id = ?1"), {id}), QStringLiteral("vault://") + itemId);
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {id}), 1);
        QCOMPARE(f.evicted, QStringList{QStringLiteral("https://media.example.com/thumb.jpg")});

        // The plain copies are gone; the other stem stays; the objects hold the plain bytes.
        QCOMPARE(QDir(f.folder).entryList(QDir::Files), QStringList{QStringLiteral("Clip.webp")});
        QCOMPARE(f.objectFiles().size(), 4);
        bool found = false;
        for (const QString& name : f.objectFiles()) {
            QCOMPARE(vaultModeOf(QDir(f.vault.paths->objectsDir()).filePath(name)), QStringLiteral("600"));
            // An object's name does not tell which file it holds, so they are decrypted in turn
            // until one equals the media. After that the decryption is skipped, while the check of
            // the file mode still runs for the rest.
            found = found || decryptVaultObject(readFile(QDir(f.vault.paths->objectsDir()).filePath(name)), *f.key) == media;
        }
        QVERIFY(found);
        QVERIFY(QDir(f.vault.paths->tmpDir()).isEmpty());
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT length(encrypted_metadata) > 49 FROM vault_items")), 1);
    }

    void blockedMovesWriteNothing_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("companion");
        QTest::addColumn<QStringList>("blockers");
        QTest::newRow("unknown companion") << QStringLiteral("completed") << QStringLiteral("direct") << QStringLiteral("clip.mp4.part")
                                           << QStringList{QStringLiteral("unrecognizedCompanion")};
        // Sharing the stem is not enough: a .webp is taken along as the thumbnail, but this name
        // is not recognised, and the move stops instead of leaving the image behind unencrypted.
        QTest::newRow("cover image") << QStringLiteral("completed") << QStringLiteral("direct") << QStringLiteral("clip.cover.jpg")
                                     << QStringList{QStringLiteral("unrecognizedCompanion")};
        // The method alone blocks the move, even though only one file is there.
        QTest::newRow("gallery with one file") << QStringLiteral("completed") << QStringLiteral("gallery") << QString()
                                               << QStringList{QStringLiteral("galleryMultiOutput")};
        // The file does exist on disk here. The status decides, so an unfinished download counts
        // as having no primary file yet.
        QTest::newRow("still downloading") << QStringLiteral("downloading") << QStringLiteral("direct") << QString()
                                           << QStringList{QStringLiteral("primaryFileMissing")};
    }
    void blockedMovesWriteNothing() {
        QFETCH(QString, status);
        QFETCH(QString, method);
        QFETCH(QString, companion);
        QFETCH(QStringList, blockers);
        MoveFixture f;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media", method);
        // completed() inserts the row as "completed", so the row's own status is put in
        // afterwards.
        f.vault.exec(QStringLiteral("UPDATE downloads SET status = ?1 WHERE id = ?2"), {status, id});
        if (!companion.isEmpty())
            writeFile(QDir(f.folder).filePath(companion), "x");
        const VaultMoveOutcome outcome = f.move(id);
        QVERIFY(outcome.kind == VaultMoveOutcome::Kind::blocked);
        QCOMPARE(vaultBlockerNames(outcome), blockers);
        QCOMPARE(f.encryptions, 0);
        // Counts cannot be negative, so a sum of zero means that both tables are empty: the
        // blockers are found before anything is reserved or begun.
        QCOMPARE(f.count(QStringLiteral("vault_operations")) + f.count(QStringLiteral("vault_capacity_reservations")), 0);
        QVERIFY(QFileInfo::exists(QDir(f.folder).filePath(QStringLiteral("clip.mp4"))));
    }

    void daemonOwnedDownloadsDoNotMove() {
        MoveFixture f;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media");
        // The link row alone makes the download count as owned by the daemon, although its status
        // and file would allow a move.
        f.vault.exec(QStringLiteral("INSERT INTO download_engine_links (download_id, command_id) VALUES (?1, 'c')"), {id});
        QCOMPARE(vaultBlockerNames(f.move(id)), QStringList{QStringLiteral("daemonOwned")});
    }

    void twoCallersShareOneMove() {
        MoveFixture f;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), QByteArray(2 * 1024 * 1024, 'x'));
        // Both calls are made before either is waited for, so the second arrives while the first
        // may still be running. It must join that move and get its result; a second encryption
        // would make duplicate objects of the same file.
        auto first = f.moves->moveToVault(id, f.key, {});
        auto second = f.moves->moveToVault(id, f.key, {});
        QVERIFY(waitTask(std::move(first)).kind == VaultMoveOutcome::Kind::success);
        QVERIFY(waitTask(std::move(second)).kind == VaultMoveOutcome::Kind::success);
        QCOMPARE(f.encryptions, 1);
        QCOMPARE(f.count(QStringLiteral("vault_items")), 1);
    }

    void aReleasedReservationDoesNotMove() {
        MoveFixture f;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media");
        const auto token = waitTask(f.capacity->tryReserveDirect({{QStringLiteral("c"), QStringLiteral("l")}})).tokens.first();
        // Ties the reservation to the download and marks it released directly in the database. The
        // move then finds a reservation that it may not use, and has to refuse instead of making a
        // new one.
        f.vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET download_id = ?1, phase = 'released'"), {id});
        const VaultMoveOutcome outcome = f.move(id);
        QCOMPARE(outcome.code, QStringLiteral("vault_reservation_not_ready"));
        QCOMPARE(f.count(QStringLiteral("vault_operations")), 0);
        QCOMPARE(f.encryptions, 0);
        // The token is a copy from the time of the reservation and does not follow the row, so its
        // phase cannot be relied on later.
        QVERIFY(token.phase == VaultReservationPhase::reserved);
    }

    void aBadObjectIsDiscardedBeforeTheCommit() {
        MoveFixture f;
        // Affects each object encrypted from now on, the subtitle's as well as the media file's.
        f.truncateObjects = true;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media");
        writeFile(QDir(f.folder).filePath(QStringLiteral("clip.srt")), "1");
        const VaultMoveOutcome outcome = f.move(id);
        QVERIFY(outcome.kind == VaultMoveOutcome::Kind::failed);
        QCOMPARE(outcome.code, QStringLiteral("io_error"));
        // The operation row is kept with its failed phase, while the reservation is given back, so
        // the failed move holds no capacity.
        QCOMPARE(f.operationPhase(), QStringLiteral("failedBeforeCommit"));
        QCOMPARE(f.count(QStringLiteral("vault_capacity_reservations")), 0);
        QCOMPARE(f.count(QStringLiteral("vault_items")), 0);
        // Objects already written have to go as well, since no item refers to them and nothing
        // would lead back to them.
        QVERIFY(f.objectFiles().isEmpty());
        QVERIFY(QDir(f.vault.paths->tmpDir()).isEmpty());
        QVERIFY(QFileInfo::exists(QDir(f.folder).filePath(QStringLiteral("clip.mp4"))));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {id}), 0);
    }

    void aDirectDownloadLeavesNoInboxFolder() {
        MoveFixture f;
        const auto token = waitTask(f.capacity->tryReserveDirect({{QStringLiteral("c"), QStringLiteral("l")}})).tokens.first();
        // Set before completed(), so that both the file and the download row use the reservation's
        // inbox as their folder.
        f.folder = f.vault.paths->reservationInboxDir(token.reservationId);
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media");
        // Links the reservation to the download so that the move takes it over. Its phase is still
        // "reserved", which the move accepts.
        f.vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET download_id = ?1"), {id});
        QVERIFY(f.move(id).kind == VaultMoveOutcome::Kind::success);
        // Removing the plain file is not enough here: the inbox exists for this one reservation,
        // so the emptied folder has to go too.
        QVERIFY(!QFileInfo::exists(f.folder));
        QCOMPARE(f.operationPhase(), QStringLiteral("committed"));
        QCOMPARE(f.count(QStringLiteral("vault_capacity_reservations")), 0);
    }

    void theCommitRefusesAStaleReservation() {
        MoveFixture f;
        const qint64 id = f.completed(QStringLiteral("clip.mp4"), "media");
        VaultRepository repository(f.vault.db);
        const auto token = waitTask(f.capacity->tryReserveExistingMoves({{QStringLiteral("c"), id}})).tokens.first();
        const QString operation = waitTask(repository.beginOperation(QStringLiteral("{\"objects\":[]}"), token.vaultItemId));
        // Brings the operation to the phase that follows checked objects, so that the
        // reservation's phase is what remains for the commit to object to.
        waitTask(repository.advanceOperation(operation, VaultOperationPhase::objectsVerified));
        VaultItemEntity item;
        item.id = token.vaultItemId;
        item.downloadId = id;
        // Still "reserved", not "committing".
        QVERIFY_THROWS_EXCEPTION(VaultStateError, waitTask(repository.createItem(item, f.key, {}, operation, token.reservationId)));
        // The refusal must leave both sides untouched. An item without the flag, or the flag
        // without an item, would make the download and the vault contradict each other.
        QCOMPARE(f.count(QStringLiteral("vault_items")), 0);
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {id}), 0);
    }

    void metadataHasEveryMember() {
        VaultMetadata metadata;
        metadata.displayName = QStringLiteral("clip.mp4");
        const Json json = metadata.toJson();
        // Only displayName is set, yet all 27 members are written: a missing title becomes null
        // and missing tags an empty array. A reader can thus count on each member being there, and
        // a new one means changing this number.
        QCOMPARE(json.size(), size_t(27));
        QVERIFY(json["title"].is_null());
        QVERIFY(json["tags"].is_array() && json["tags"].empty());
        QCOMPARE(json.begin().key(), std::string("displayName"));
        // The end iterator stepped back once gives the last member. Together with the check on the
        // first one, this shows that the members keep the order in which they are written and are
        // not sorted by name.
        QCOMPARE((--json.end()).key(), std::string("objects"));
    }
};

KORVEL_TEST_CLASS(TstVaultMove);
#include "tst_vault_move.moc"
