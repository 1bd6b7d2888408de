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
#include <QJsonDocument>
#include <QJsonObject>

using namespace korvel;
using namespace korvel::test;

// A person whose active preset saves into the vault (as a settings backup
// may bring it) starts a download: the vault asks to be set up, the
// recovery file is saved where the save dialog proposes, and the download
// ends in the vault, encrypted, with no plain copy left. The next start of
// the app finds the vault locked; the next download into it asks for the
// passphrase and goes in the same way.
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

    QByteArray m_clip;

    QString clipUrl(const QString& name) const {
        return m_server.baseUrl() + QStringLiteral("/%1/clip.mp4").arg(name);
    }
    QString vaultFolder() const { return QDir(m_home->supportFolder()).filePath(QStringLiteral("Vault")); }
    QString recoveryFile() const { return QDir(m_home->root()).filePath(QStringLiteral("korvel-vault-recovery.json")); }

    // The seasoned home whose active preset saves into the vault.
    void useVaultPresetHome() {
        ROAD_STEP(useSeasonedHome());
        QFile preferences(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        QJsonObject root;
        if (preferences.open(QIODevice::ReadOnly))
            root = QJsonDocument::fromJson(preferences.readAll()).object();
        preferences.close();
        QJsonObject values = root.value(QStringLiteral("values")).toObject();
        const QJsonObject preset{{QStringLiteral("name"), QStringLiteral("Into the vault")},
                                 {QStringLiteral("containerFormat"), QStringLiteral("mp4")},
                                 {QStringLiteral("saveToVault"), true}};
        values.insert(QStringLiteral("current_config"),
                      QString::fromUtf8(QJsonDocument(preset).toJson(QJsonDocument::Compact)));
        root.insert(QStringLiteral("values"), values);
        if (!root.contains(QStringLiteral("version")))
            root.insert(QStringLiteral("version"), 1);
        QVERIFY(preferences.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(preferences.write(QJsonDocument(root).toJson()) > 0);
    }

    // Clicks `at` in the main window and waits for the window to change and settle.
    bool clickAndSettle(QPoint at) {
        const QImage before = windowPicture();
        m_display->click(m_app->at(at.x(), at.y()));
        return QTest::qWaitFor([&] { return windowPicture() != before && screenSettled(); }, roadBound(15000));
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
    // Types `secret` into the unlock dialog and presses Enter; answers the
    // settled picture of the dialog after it.
    QImage submitSecret(const QString& secret) {
        m_display->type(secret);
        const QImage typed = windowPicture();
        m_display->key(QStringLiteral("Return"));
        if (!QTest::qWaitFor([&] { return windowPicture() != typed && screenSettled() && modalShowing(); },
                             roadBound(60000)))
            return {};
        return windowPicture();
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

private Q_SLOTS:
    void initTestCase() {
        ROAD_STEP(prepareSuite());
        m_clip = makeClip(m_work.filePath(QStringLiteral("clip.mp4")), 5);
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
        serveClip("/([a-z0-9-]+)/clip.mp4", m_clip);
        m_server.start();
    }

    void cleanup() { finishRoad(); }

    void setUpDownloadLockAndUnlock() {
        ROAD_STEP(useVaultPresetHome());
        ROAD_STEP(startApp());
        const QString first = clipUrl(QStringLiteral("first"));
        ROAD_STEP(startIntoVault(first));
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
        const QImage wrong = submitSecret(QStringLiteral("not the passphrase"));
        QVERIFY2(QTest::qWaitFor([&] { return failedAttempts() == 7; }, roadBound(60000)),
                 "the wrong secret was not counted");
        const qint64 last = keyStore().value(QStringLiteral("lastFailedAtMs")).toVariant().toLongLong();
        QVERIFY(last > 0);
        const QImage throttled = submitSecret(QStringLiteral("another wrong one"));
        QVERIFY2(QDateTime::currentMSecsSinceEpoch() < last + 30000, "the try took longer than the throttle's wait");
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
        const QString armedFile = m_work.filePath(QStringLiteral("armed"));
        QFile::remove(armedFile);
        QProcessEnvironment armed;
        armed.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("KORVEL_KILL_SWITCH"));
        armed.insert(QStringLiteral("KORVEL_KILL_AT"), point);
        armed.insert(QStringLiteral("KORVEL_KILL_ARMED"), armedFile);
        ROAD_STEP(startApp({}, armed));
        const QString killed = clipUrl(QStringLiteral("killed"));
        ROAD_STEP(startIntoVault(killed));
        // The switch counts from the unlock on.
        QFile arm(armedFile);
        QVERIFY(arm.open(QIODevice::WriteOnly));
        arm.close();
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(m_app->waitForExit(roadBound(120000)),
                 qPrintable(QStringLiteral("the kill point was never reached:\n") + describe(rows())));
        QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);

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
            QCOMPARE(RoadHome::filesIn(inboxFolder()).size(), 1);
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
};

KORVEL_TEST_CLASS(VaultRoadTest);

#include "tst_vault_road.moc"
