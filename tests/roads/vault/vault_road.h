#pragma once

#include "core/platform/clock.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "held_route.h"
#include "road_database.h"
#include "road_fixture.h"
#include "support/task_wait.h"
#include "vault_test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <atomic>
#include <memory>

namespace korvel::test {

// What every road of the vault shares: the served clip (one route of it
// can be held at its middle), the vault's folders and files in the home,
// a seasoned home whose preset saves into the vault, a settings backup and
// its import from the settings screen, a vault set up before the start,
// the kill switch armed at a chosen point, and the checks of what the vault
// holds afterwards.
class VaultRoad : public RoadFixture {
    Q_OBJECT

protected:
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
    // While held, the transfer of /held/clip.mp4 stops at its middle.
    std::shared_ptr<HeldRoute> m_held;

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
        QVERIFY2(QTest::qWaitFor([&] { return dialogSettled(); }, roadBound(90000)),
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
        const QImage typed = dialogPicture();
        Submitted submitted{QDateTime::currentMSecsSinceEpoch(), {}};
        m_display->key(QStringLiteral("Return"));
        if (QTest::qWaitFor([&] { return dialogPicture() != typed && dialogSettled(); }, roadBound(60000)))
            submitted.settled = dialogPicture();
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

    // The app is killed with -9 at `point` (see the kill switch) while a
    // download moves into the vault; `committed`: the point comes after the
    // move's commit, before the plain file goes. Each time the database stays
    // sound and the plain file waits in the inbox. After a restart and an
    // unlock both this download and the next end in the vault as objects
    // of the clip, and no half object is left. A move cut short before its
    // commit runs again and leaves no plain file; one cut short after it is
    // marked at the start as having kept its plain copy, which stays where
    // it was for the person to see to, since the start never deletes a plain
    // file it did not see the move finish with.
    void killWhileMovingIn(QString point, bool committed);

private Q_SLOTS:
    void initTestCase();
    void cleanup();
};

} // namespace korvel::test
