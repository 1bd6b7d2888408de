#include "core/platform/clock.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "road_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include "road_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <thread>

using namespace korvel;
using namespace korvel::test;

// A person imports a settings backup whose active preset saves into the
// vault and starts a download: the vault asks to be set up, the recovery
// file is saved where the save dialog proposes, the download waits in the
// inbox, and it ends in the vault, encrypted, with no plain copy left. The
// next start of the app finds the vault locked; the next download into it
// asks for the passphrase and goes in the same way. Killed with -9 while a
// backup is imported or a reset runs, the next start finds the state before
// or after, never a half one; a reset that stopped is finished at a start.
class VaultRoadTest : public RoadFixture {
    Q_OBJECT

    static inline const QString kPassphrase = QStringLiteral("correct horse battery");

    // In the main window at the size it opens with (1152x720): the setup
    // dialog's recovery step (its save button, its checkbox and OK), and the
    // accepting button of the save dialog drawn in the window (Qt labels it "Open").
    static constexpr QPoint saveRecoveryButton{457, 412};
    static constexpr QPoint recoveryDoneBox{400, 465};
    static constexpr QPoint recoveryOk{721, 528};
    static constexpr QPoint saveDialogSave{692, 532};
    // The settings screen's search field, its first result, and the import
    // row of the backup card that the search for "Import" shows.
    static constexpr QPoint settingsSearch{360, 120};
    static constexpr QPoint firstSearchResult{360, 175};
    static constexpr QPoint importRow{700, 584};
    static inline const QString kPresetId = QStringLiteral("into-the-vault");

    QByteArray m_clip;
    // While set, the transfer of /held/clip.mp4 stops at its middle; the
    // count of the transfers that stopped there.
    std::shared_ptr<std::atomic<bool>> m_holding = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> m_heldTransfers = std::make_shared<std::atomic<int>>(0);

    QString clipUrl(const QString& name) const {
        return m_server.baseUrl() + QStringLiteral("/%1/clip.mp4").arg(name);
    }
    QString vaultFolder() const { return QDir(m_home->supportFolder()).filePath(QStringLiteral("Vault")); }
    QString recoveryFile() const { return QDir(m_home->root()).filePath(QStringLiteral("korvel-vault-recovery.json")); }

    // The seasoned home whose active preset saves into the vault.
    void useVaultPresetHome() {
        ROAD_STEP(useSeasonedHome());
        const QJsonObject preset{{QStringLiteral("name"), QStringLiteral("Into the vault")},
                                 {QStringLiteral("containerFormat"), QStringLiteral("mp4")},
                                 {QStringLiteral("saveToVault"), true}};
        ROAD_STEP(storePreferences(
            {{QStringLiteral("current_config"), QString::fromUtf8(QJsonDocument(preset).toJson(QJsonDocument::Compact))}}));
    }

    QString backupFile() const { return QDir(m_home->root()).filePath(QStringLiteral("vault-settings.json")); }
    // The values a backup of another machine brings: one preset, saving into
    // the vault, and that preset active.
    static QJsonObject backupValues() {
        const QJsonObject preset{{QStringLiteral("id"), kPresetId},
                                 {QStringLiteral("name"), QStringLiteral("Into the vault")},
                                 {QStringLiteral("containerFormat"), QStringLiteral("mp4")},
                                 {QStringLiteral("saveToVault"), true},
                                 {QStringLiteral("schemaVersion"), 4}};
        return {{QStringLiteral("format_presets"),
                 QString::fromUtf8(QJsonDocument(QJsonArray{preset}).toJson(QJsonDocument::Compact))},
                {QStringLiteral("active_preset_id"), kPresetId}};
    }
    void writeBackup() const {
        const QJsonObject backup{{QStringLiteral("app"), QStringLiteral("Korvel")},
                                 {QStringLiteral("version"), QStringLiteral("1.0.0")},
                                 {QStringLiteral("settings"), backupValues()}};
        QFile file(backupFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QJsonDocument(backup).toJson()) > 0);
    }
    // Ctrl+comma, the search for "Import", its result, and the import row's
    // file dialog with the backup's path typed into it. `beforeTheChoice`
    // runs just before the path goes in; the dialog is then not waited for,
    // since the app may not outlive the choice.
    void importBackup(const std::function<void()>& beforeTheChoice = {}) {
        const QImage home = windowPicture();
        m_display->key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != home && screenSettled(); }, roadBound(15000)),
                 "Ctrl+comma opened no settings");
        m_display->click(m_app->at(settingsSearch.x(), settingsSearch.y()));
        const QImage opened = windowPicture();
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(QStringLiteral("Import"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != opened && screenSettled(); }, roadBound(15000)),
                 "the search for Import showed nothing");
        QVERIFY2(clickAndSettle(firstSearchResult), "the first result opened nothing");
        ROAD_STEP(openDialogWith(importRow, "the import row"));
        saveShot(QStringLiteral("vault-import-dialog"));
        if (beforeTheChoice)
            beforeTheChoice();
        ROAD_STEP(typeIntoDialogPathBar(backupFile(), !beforeTheChoice));
    }
    // The backup's values all stored, and the working copy of the old preset gone.
    bool backupTaken() const {
        const QJsonObject values = storedValues();
        const QJsonObject brought = backupValues();
        for (auto it = brought.constBegin(); it != brought.constEnd(); ++it)
            if (values.value(it.key()) != it.value())
                return false;
        return !values.contains(QStringLiteral("current_config"));
    }
    // A download row kept outside the vault: no reset or import may touch it.
    void addUnrelatedRow() {
        const QString sql = QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES "
                                           "('https://elsewhere.example/kept.mp4', 'kept.mp4', '%1', 'completed')")
                                .arg(m_home->downloads());
        QVERIFY(changeRows(m_home->databaseFile(), sql.toUtf8()));
    }
    qint64 unrelatedRows() const {
        return countRows(m_home->databaseFile(),
                         "SELECT COUNT(*) FROM downloads WHERE url = 'https://elsewhere.example/kept.mp4'");
    }
    // The variables that arm the app to die at `point` (see the kill switch)
    // once `armedFile` exists.
    QProcessEnvironment killedAt(const QString& point, const QString& armedFile) const {
        QProcessEnvironment armed;
        armed.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_KILL_SWITCH"));
        armed.insert(QStringLiteral("KORVEL_KILL_AT"), point);
        armed.insert(QStringLiteral("KORVEL_KILL_ARMED"), armedFile);
        return armed;
    }
    void waitForTheKill() {
        QVERIFY2(m_app->waitForExit(roadBound(120000)),
                 qPrintable(QStringLiteral("the kill point was never reached:\n") + m_app->logTail()));
        QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);
    }
    // The file whose presence arms the kill switch, not there yet.
    QString unarmedFile() const {
        const QString file = m_work.filePath(QStringLiteral("armed"));
        QFile::remove(file);
        return file;
    }
    static void arm(const QString& armedFile) {
        QFile arm(armedFile);
        QVERIFY(arm.open(QIODevice::WriteOnly));
    }

    // Pastes `url`, presses Enter and waits for the vault's dialog over the window.
    void startIntoVault(const QString& url) {
        ROAD_STEP(pasteIntoUrlField(url));
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return modalShowing() && screenSettled(); }, roadBound(90000)),
                 "a start into the vault showed no vault dialog");
        QVERIFY2(findRow(url).id == 0, qPrintable(QStringLiteral("a download started before the vault was open:\n") +
                                                 describe(rows())));
    }
    // The completed rows the vault holds (their identifying fields stripped).
    int vaultedRows() const {
        int count = 0;
        for (const DownloadRow& row : rows())
            count += row.url.startsWith(QStringLiteral("vault://")) && row.status == QStringLiteral("completed");
        return count;
    }
    QStringList objectFiles() const {
        return QDir(QDir(vaultFolder()).filePath(QStringLiteral("objects")))
            .entryList({QStringLiteral("*.vlt")}, QDir::Files, QDir::Name);
    }
    // Every object opens with the master key the passphrase unwraps, and
    // each holds a playable copy of the clip (the download may have remuxed it).
    void verifyObjectsHoldTheClip(int expected) {
        const QStringList objects = objectFiles();
        QCOMPARE(objects.size(), expected);
        auto paths = std::make_shared<const vault::VaultPathResolver>(vaultFolder());
        auto keys = std::make_shared<vault::VaultKeyService>(paths, std::make_shared<MemoryDeviceSecrets>(),
                                                             std::make_shared<SystemClock>());
        const std::shared_ptr<const vault::SecretBytes> master =
            waitTask(keys->unlock(typedSecret(kPassphrase)));
        QVERIFY(master && !master->isEmpty());
        const double seconds = durationOf(m_work.filePath(QStringLiteral("clip.mp4")));
        int clips = 0;
        for (const QString& name : objects) {
            QFile object(QDir(paths->objectsDir()).filePath(name));
            QVERIFY(object.open(QIODevice::ReadOnly));
            QCOMPARE(vaultModeOf(object.fileName()), QStringLiteral("600"));
            const QByteArray plain = decryptVaultObject(object.readAll(), *master);
            QVERIFY2(!plain.isEmpty(), qPrintable(name + QStringLiteral(" did not open")));
            QFile opened(m_work.filePath(QStringLiteral("opened-") + name + QStringLiteral(".mp4")));
            QVERIFY(opened.open(QIODevice::WriteOnly) && opened.write(plain) == plain.size());
            opened.close();
            clips += qAbs(durationOf(opened.fileName()) - seconds) < 0.5;
        }
        QCOMPARE(clips, expected);
    }
    // The vault set up with the passphrase before the app starts, as an
    // earlier run leaves it: configured and locked, with `failures` wrong
    // secrets counted and no time of the last one.
    void setUpVaultBeforeStart(int failures) {
        auto paths = std::make_shared<const vault::VaultPathResolver>(vaultFolder());
        auto keys = std::make_shared<vault::VaultKeyService>(paths, std::make_shared<MemoryDeviceSecrets>(),
                                                             std::make_shared<SystemClock>());
        const vault::VaultSetupResult made =
            waitTask(keys->setup(vault::VaultUnlockMode::passphrase, typedSecret(kPassphrase)));
        QVERIFY(!made.recoveryFile.isEmpty());
        QJsonObject store = keyStore();
        store.insert(QStringLiteral("failedAttempts"), failures);
        QFile file(paths->keyStoreFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QJsonDocument(store).toJson(QJsonDocument::Compact)) > 0);
    }
    QJsonObject keyStore() const {
        QFile store(QDir(vaultFolder()).filePath(QStringLiteral("keystore.json")));
        return store.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(store.readAll()).object() : QJsonObject();
    }
    int failedAttempts() const { return keyStore().value(QStringLiteral("failedAttempts")).toInt(-1); }
    // Types `secret` into the unlock dialog and presses Enter; answers when
    // the key went and the settled picture of the dialog after it.
    struct Submitted {
        qint64 pressedAtMs = 0;
        QImage settled;
    };
    Submitted submitSecret(const QString& secret) {
        m_display->type(secret);
        const QImage typed = windowPicture();
        Submitted submitted{QDateTime::currentMSecsSinceEpoch(), {}};
        m_display->key(QStringLiteral("Return"));
        if (QTest::qWaitFor([&] { return windowPicture() != typed && screenSettled() && modalShowing(); },
                            roadBound(60000)))
            submitted.settled = windowPicture();
        return submitted;
    }

    QString inboxFolder() const { return QDir(vaultFolder()).filePath(QStringLiteral("inbox")); }
    // No plain copy anywhere a person or another program could read it. The
    // plain file goes once the item is committed, so just after the row shows
    // in the vault it may still be going.
    void verifyNoPlainCopy() {
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        static_cast<void>(
            QTest::qWaitFor([&] { return RoadHome::filesIn(inboxFolder()).isEmpty(); }, roadBound(15000)));
        QCOMPARE(RoadHome::filesIn(inboxFolder()), QStringList());
    }
    // The rows the vault committed, completed or not yet marked so.
    int committedRows() const {
        int count = 0;
        for (const DownloadRow& row : rows())
            count += row.url.startsWith(QStringLiteral("vault://"));
        return count;
    }

    static inline const QString kReservation = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    QString resetMarker() const { return QDir(vaultFolder()).filePath(QStringLiteral(".reset_pending")); }
    QString keyStoreFile() const { return QDir(vaultFolder()).filePath(QStringLiteral("keystore.json")); }
    QString reservationInbox() const { return QDir(inboxFolder()).filePath(kReservation); }
    qint64 vaultRowsLeft() const {
        return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM downloads WHERE is_vaulted = 1");
    }
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // A vault as a reset that stopped after its first step leaves it: set up,
    // with an object, a plain file in an inbox folder and a vaulted row,
    // beside a row that has nothing to do with the vault, and the marker.
    void prepareInterruptedReset() {
        ROAD_STEP(useVaultPresetHome());
        ROAD_STEP(setUpVaultBeforeStart(0));
        ROAD_STEP(addUnrelatedRow());
        QVERIFY(changeRows(m_home->databaseFile(),
                           "INSERT INTO downloads (url, filename, save_path, status, is_vaulted) "
                           "VALUES ('vault://downloads', '', '', 'completed', 1)"));
        ROAD_STEP(writeBytes(QDir(vaultFolder()).filePath(QStringLiteral("objects/") + kReservation +
                                                          QStringLiteral(".vlt")),
                             QByteArray(4096, 'o')));
        ROAD_STEP(writeBytes(QDir(reservationInbox()).filePath(QStringLiteral("clip.mp4")), m_clip));
        ROAD_STEP(writeBytes(resetMarker(), "v1"));
    }
    // The reset went through: no marker, no key store, no payload, no row
    // of the vault, and the unrelated row kept.
    void waitForTheResetDone() {
        QVERIFY2(QTest::qWaitFor([&] { return !QFileInfo::exists(resetMarker()) && !QFileInfo::exists(keyStoreFile()); },
                                 roadBound(60000)),
                 qPrintable(QStringLiteral("the reset was not finished at the start:\n") + m_app->logTail()));
        QCOMPARE(vaultRowsLeft(), 0);
        QCOMPARE(unrelatedRows(), 1);
        for (const QString& folder : {inboxFolder(), QDir(vaultFolder()).filePath(QStringLiteral("objects"))})
            QVERIFY2(QDir(folder).isEmpty(), qPrintable(folder));
    }
    // A start into the vault asks for its setup, which makes a new key store.
    void verifySetupIsAsked() {
        ROAD_STEP(startIntoVault(clipUrl(QStringLiteral("after-reset"))));
        saveShot(QStringLiteral("vault-setup-after-reset"));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Tab"));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(keyStoreFile()); }, roadBound(60000)),
                 "the dialog over the start was no setup");
    }
    // Starts the app with `environment` and waits for the kill switch to end it,
    // maybe before its window shows.
    void startUntilKilled(const QProcessEnvironment& environment) {
        m_app = std::make_unique<KorvelProcess>(*m_home, *m_display, m_bus->address(), m_catalog, roadLog());
        for (const QString& name : environment.keys())
            m_app->setEnvironment(name, environment.value(name));
        static_cast<void>(m_app->start());
        ROAD_STEP(waitForTheKill());
    }

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clip = makeClip(m_work.filePath(QStringLiteral("clip.mp4")), 5);
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
        // Registered first, so that it wins over the route of every other clip.
        const auto body = std::make_shared<const std::string>(m_clip.toStdString());
        m_server.server().Get("/held/clip.mp4", [body, holding = m_holding, held = m_heldTransfers](
                                                    const httplib::Request& request, httplib::Response& response) {
            clampRangesToBody(request, body->size());
            response.set_content_provider(
                body->size(), "video/mp4", [body, holding, held](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (holding->load() && offset >= body->size() / 2) {
                        ++*held;
                        while (holding->load() && sink.is_writable())
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    return sink.write(body->data() + offset, std::min<size_t>(length, 16384));
                });
        });
        serveClip("/([a-z0-9-]+)/clip.mp4", m_clip);
        m_server.start();
    }

    void cleanup() {
        m_holding->store(false);
        finishRoad();
    }

    void importSetUpDownloadLockAndUnlock() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(writeBackup());
        // The app's own notes go to its output, where the header's is read.
        QProcessEnvironment verbose;
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        ROAD_STEP(startApp({}, verbose));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(importBackup());
        QVERIFY2(QTest::qWaitFor([&] { return backupTaken(); }, roadBound(15000)),
                 qPrintable(QStringLiteral("the backup was not taken: ") +
                            QString::fromUtf8(QJsonDocument(storedValues()).toJson(QJsonDocument::Compact))));
        // The header shows and edits the imported preset (its quality reads
        // Best where the old one read 1080p), not the one it was made with.
        const QString followed = QStringLiteral("preset controls follow the rebuilt active preset ") + kPresetId;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QFile output(roadLog());
                         return output.open(QIODevice::ReadOnly) && output.readAll().contains(followed.toUtf8());
                     },
                     roadBound(15000)),
                 qPrintable(m_app->logTail()));
        const QImage imported = windowPicture();
        m_display->key(QStringLiteral("ctrl+n"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != imported && screenSettled(); }, roadBound(15000)),
                 "Ctrl+N brought no home screen");
        saveShot(QStringLiteral("vault-imported"));
        const QString first = m_server.baseUrl() + QStringLiteral("/held/clip.mp4");
        ROAD_STEP(startIntoVault(first));
        // Once the vault is open the transfer waits at its middle until the row is seen in the inbox.
        m_holding->store(true);
        saveShot(QStringLiteral("vault-setup"));

        // No keyring answers on this desktop: the passphrase is preselected and focused.
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Tab"));
        m_display->type(kPassphrase);
        const QImage secretStep = windowPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != secretStep && screenSettled(); }, roadBound(60000)),
                 "the setup showed no recovery step");
        saveShot(QStringLiteral("vault-recovery-step"));
        QVERIFY2(QFileInfo::exists(QDir(vaultFolder()).filePath(QStringLiteral("keystore.json"))),
                 "setup wrote no key store");

        QVERIFY2(clickAndSettle(saveRecoveryButton), "the save button opened no dialog");
        saveShot(QStringLiteral("vault-save-dialog"));
        QVERIFY2(clickAndSettle(saveDialogSave), "the save dialog took no click");
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(recoveryFile()); }, roadBound(15000)),
                 qPrintable(QStringLiteral("no recovery file at ") + recoveryFile()));
        QCOMPARE(vaultModeOf(recoveryFile()), QStringLiteral("600"));
        saveShot(QStringLiteral("vault-recovery-saved"));
        QVERIFY2(clickAndSettle(recoveryDoneBox), "the checkbox took no click");
        m_display->click(m_app->at(recoveryOk.x(), recoveryOk.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the setup dialog stayed open");

        // Its transfer held at the middle, the row is bound to a folder of the inbox.
        const auto waitingInTheInbox = [&] {
            const DownloadRow row = findRow(first);
            return m_heldTransfers->load() > 0 && row.savePath.startsWith(inboxFolder() + u'/') &&
                   row.status != QStringLiteral("completed");
        };
        QVERIFY2(QTest::qWaitFor(waitingInTheInbox, roadBound(120000)),
                 qPrintable(QStringLiteral("the download did not wait in the inbox:\n") + describe(rows())));
        QCOMPARE(objectFiles().size(), 0);
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        m_holding->store(false);
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 1; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the download never reached the vault:\n") + describe(rows())));
        saveShot(QStringLiteral("vault-first-in"));
        ROAD_STEP(verifyNoPlainCopy());
        for (const QString& folder : {QString(), QStringLiteral("inbox"), QStringLiteral("objects")})
            QCOMPARE(vaultModeOf(QDir(vaultFolder()).filePath(folder)), QStringLiteral("700"));
        QCOMPARE(vaultModeOf(QDir(vaultFolder()).filePath(QStringLiteral("keystore.json"))), QStringLiteral("600"));

        // A new start finds the vault locked: the next download asks for the passphrase first.
        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        const QString second = clipUrl(QStringLiteral("second"));
        ROAD_STEP(startIntoVault(second));
        saveShot(QStringLiteral("vault-unlock"));
        m_display->type(QStringLiteral("not the passphrase"));
        const QImage typed = windowPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != typed && screenSettled() && modalShowing(); },
                                 roadBound(60000)),
                 "a wrong passphrase changed nothing in the unlock dialog");
        saveShot(QStringLiteral("vault-unlock-wrong"));
        QCOMPARE(objectFiles().size(), 1);
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 2; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the second download never reached the vault:\n") + describe(rows())));
        saveShot(QStringLiteral("vault-second-in"));
        ROAD_STEP(verifyNoPlainCopy());
        ROAD_STEP(stopApp());
        ROAD_STEP(verifyObjectsHoldTheClip(2));
    }

    // Six wrong secrets stand counted, with no time of the last: the next
    // wrong one is counted and makes the vault wait 30 s, a try in that
    // time is refused unread and says so, and after it the passphrase opens
    // the vault, clears the count, and the download that asked goes in.
    void wrongSecretsThenTheThrottle() {
        ROAD_STEP(useVaultPresetHome());
        ROAD_STEP(setUpVaultBeforeStart(6));
        ROAD_STEP(startApp());
        const QString url = clipUrl(QStringLiteral("throttled"));
        ROAD_STEP(startIntoVault(url));
        const QImage wrong = submitSecret(QStringLiteral("not the passphrase")).settled;
        QVERIFY2(QTest::qWaitFor([&] { return failedAttempts() == 7; }, roadBound(60000)),
                 "the wrong secret was not counted");
        const qint64 last = keyStore().value(QStringLiteral("lastFailedAtMs")).toVariant().toLongLong();
        QVERIFY(last > 0);
        // The try is the key's press; the dialog may take a while to settle after it.
        const Submitted again = submitSecret(QStringLiteral("another wrong one"));
        QVERIFY2(
            again.pressedAtMs < last + 30000,
            qPrintable(QStringLiteral("the try came %1 ms after the wrong secret, past the throttle's wait")
                           .arg(again.pressedAtMs - last)));
        const QImage throttled = again.settled;
        QVERIFY2(!throttled.isNull() && throttled != wrong, "a try too soon showed no throttle message");
        saveShot(QStringLiteral("vault-unlock-throttled"));
        QCOMPARE(failedAttempts(), 7);
        QCOMPARE(objectFiles().size(), 0);

        QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > last + 31000; },
                                roadBound(40000)));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
        QCOMPARE(failedAttempts(), 0);
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 1; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the download never reached the vault:\n") + describe(rows())));
        ROAD_STEP(verifyNoPlainCopy());
        ROAD_STEP(stopApp());
        ROAD_STEP(verifyObjectsHoldTheClip(1));
    }

    // The app is killed with -9 while a download moves into the vault: while
    // the object is being written, once it has its name, and after the
    // commit before the plain file goes. Each time the database stays
    // sound and the plain file waits in the inbox. After a restart and an
    // unlock both this download and the next end in the vault as objects
    // of the clip, and no half object is left. A move cut short before its
    // commit runs again and leaves no plain file; one cut short after it is
    // marked at the start as having kept its plain copy, which stays where
    // it was for the person to see to, since the start never deletes a plain
    // file it did not see the move finish with.
    void killedWhileMovingIn_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("committed");
        QTest::newRow("writing the object") << QStringLiteral("wal:after:.vlt.tmp:2") << false;
        QTest::newRow("the object named") << QStringLiteral("publish:after:{objects}:1") << false;
        // The commit's own step back to the everyday sync comes right after it.
        QTest::newRow("committed") << QStringLiteral("sql:before:PRAGMA synchronous = NORMAL:1") << true;
    }
    void killedWhileMovingIn() {
        QFETCH(QString, point);
        QFETCH(bool, committed);
        ROAD_STEP(useVaultPresetHome());
        ROAD_STEP(setUpVaultBeforeStart(0));
        point.replace(QStringLiteral("{objects}"), QDir(vaultFolder()).filePath(QStringLiteral("objects")) + u'/');
        const QString armedFile = unarmedFile();
        ROAD_STEP(startApp({}, killedAt(point, armedFile)));
        const QString killed = clipUrl(QStringLiteral("killed"));
        ROAD_STEP(startIntoVault(killed));
        // The switch counts from the unlock on.
        ROAD_STEP(arm(armedFile));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        ROAD_STEP(waitForTheKill());

        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        QCOMPARE(committedRows(), committed ? 1 : 0);
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        QCOMPARE(RoadHome::filesIn(inboxFolder()).size(), 1);

        ROAD_STEP(startApp());
        const QString next = clipUrl(QStringLiteral("next"));
        ROAD_STEP(startIntoVault(next));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 2; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the downloads never both reached the vault:\n") + describe(rows())));
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        if (committed) {
            // A move removes its plain copy just after its commit, so the
            // next clip's copy can still be there when its row reads vaulted;
            // the killed clip's copy stays.
            QVERIFY2(QTest::qWaitFor([&] { return RoadHome::filesIn(inboxFolder()).size() == 1; }, roadBound(15000)),
                     qPrintable(QStringLiteral("the inbox holds: ") + RoadHome::filesIn(inboxFolder()).join(u", ")));
            const auto marked = [&] {
                return countRows(m_home->databaseFile(),
                                 "SELECT COUNT(*) FROM vault_items WHERE status = 'publicCopyDeleteFailed'");
            };
            QVERIFY2(QTest::qWaitFor([&] { return marked() == 1; }, roadBound(15000)),
                     qPrintable(QStringLiteral("items marked as keeping a plain copy: %1").arg(marked())));
        } else {
            ROAD_STEP(verifyNoPlainCopy());
        }
        ROAD_STEP(stopApp());
        QCOMPARE(RoadHome::filesIn(QDir(vaultFolder()).filePath(QStringLiteral("tmp"))), QStringList());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        ROAD_STEP(verifyObjectsHoldTheClip(2));
    }

    // The app is killed with -9 while it imports a backup: before the first
    // value is written, and after the first and the second. The preference
    // file is whole each time, each value the backup brings holds its old
    // value or the backup's, the vault still opens with its passphrase, the
    // unrelated row stays, and the app starts again over what it finds.
    void killedWhileImportingABackup_data() {
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("after");
        QTest::newRow("before the first value") << 1 << false;
        QTest::newRow("after the first value") << 1 << true;
        QTest::newRow("after the second value") << 2 << true;
    }
    void killedWhileImportingABackup() {
        QFETCH(int, writes);
        QFETCH(bool, after);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(setUpVaultBeforeStart(0));
        ROAD_STEP(addUnrelatedRow());
        ROAD_STEP(writeBackup());
        const QJsonObject before = storedValues();
        const QString armedFile = unarmedFile();
        const QString point = QStringLiteral("publish:%1:%2:%3")
                                  .arg(after ? QStringLiteral("after") : QStringLiteral("before"), preferencesFile())
                                  .arg(writes);
        ROAD_STEP(startApp({}, killedAt(point, armedFile)));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(importBackup([&] { arm(armedFile); }));
        ROAD_STEP(waitForTheKill());

        QFile preferences(preferencesFile());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        QVERIFY2(QJsonDocument::fromJson(preferences.readAll(), &error).isObject(), qPrintable(error.errorString()));
        const QJsonObject now = storedValues();
        int taken = 0;
        const QJsonObject brought = backupValues();
        for (auto it = brought.constBegin(); it != brought.constEnd(); ++it) {
            QVERIFY2(now.value(it.key()) == it.value() || now.value(it.key()) == before.value(it.key()),
                     qPrintable(it.key() + QStringLiteral(": ") + now.value(it.key()).toVariant().toString()));
            taken += now.value(it.key()) == it.value();
        }
        QCOMPARE(taken, after ? writes : 0);
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        QCOMPARE(unrelatedRows(), 1);

        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(stopApp());
        QCOMPARE(unrelatedRows(), 1);
        ROAD_STEP(verifyObjectsHoldTheClip(0));
    }

    // A reset is taken up at the start, as the marker its first step wrote
    // asks, and the app is killed with -9 in it: once the payload is gone
    // but before the tables are reset, and inside the one transaction that
    // resets them. The tables are as before the reset each time and the
    // marker stays; the next start runs the reset again to its end: setup is
    // required, and the unrelated row stays.
    void killedWhileAResetRuns_data() {
        QTest::addColumn<QString>("point");
        QTest::newRow("the payload gone") << QStringLiteral("sql:before:DELETE FROM \"vault_operations\" WHERE 1 = 1:1");
        QTest::newRow("the tables half reset") << QStringLiteral("sql:after:DELETE FROM \"vault_items\" WHERE 1 = 1:1");
    }
    void killedWhileAResetRuns() {
        QFETCH(QString, point);
        ROAD_STEP(prepareInterruptedReset());
        const QString armedFile = unarmedFile();
        ROAD_STEP(arm(armedFile));
        ROAD_STEP(startUntilKilled(killedAt(point, armedFile)));

        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        QVERIFY(QFileInfo::exists(resetMarker()));
        QVERIFY(QFileInfo::exists(keyStoreFile()));
        QCOMPARE(vaultRowsLeft(), 1);
        QCOMPARE(unrelatedRows(), 1);
        QCOMPARE(objectFiles(), QStringList());

        ROAD_STEP(startApp());
        ROAD_STEP(waitForTheResetDone());
        ROAD_STEP(verifySetupIsAsked());
        ROAD_STEP(stopApp());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    }

    // A plain file the reset cannot delete (its folder unwritable, even for
    // root) stops the reset that the start takes up: the start says so in
    // its log, naming the step's code, and leaves the marker, the key store
    // and the rows. Once the folder can be written again, the next start
    // finishes the reset.
    void aResetStoppedAtThePayloadResumesAtTheNextStart() {
        ROAD_STEP(prepareInterruptedReset());
        UnwritableFolder stuck(reservationInbox());
        if (!stuck.held())
            QSKIP("this file system or user cannot make a folder immutable");
        ROAD_STEP(startApp());
        QVERIFY2(waitForLogLine(QRegularExpression(
                     QStringLiteral("Vault startup maintenance failed: vault_reset_cleanup_incomplete")), 60000),
                 qPrintable(m_app->logTail()));
        ROAD_STEP(stopApp());
        QVERIFY(QFileInfo::exists(resetMarker()));
        QVERIFY(QFileInfo::exists(keyStoreFile()));
        QCOMPARE(vaultRowsLeft(), 1);
        QCOMPARE(objectFiles(), QStringList());
        QVERIFY(QFileInfo::exists(QDir(reservationInbox()).filePath(QStringLiteral("clip.mp4"))));

        stuck.release();
        ROAD_STEP(startApp());
        ROAD_STEP(waitForTheResetDone());
        ROAD_STEP(verifySetupIsAsked());
        ROAD_STEP(stopApp());
    }
};

KORVEL_TEST_CLASS(VaultRoadTest);

#include "tst_vault_road.moc"
