/*
 * Takes one damaged file through the whole recovery: check() classifies it, the QML notice built
 * on the prompt shows it, and the notice's button first sets the file aside and then closes the
 * matter. The test and the prompt share one AppDatabase, so the state the prompt leaves behind can
 * be read from the database itself.
 */
#include "app/database_recovery_prompt.h"
#include "core/database/app_database.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// A database file overwritten with garbage: the window names the problem and
// the file, and its one action keeps the file beside for a new database.
class DatabaseRecoveryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFileThatIsNotADatabaseIsNamedAndSetAside()
    {
        EnglishTranslations english;
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("korvel.db"));
        // 23 bytes repeated 100 times make 2300, longer than SQLite's 100-byte header and without
        // its leading magic text, so the file is refused as no database rather than taken for an
        // empty one.
        const QByteArray garbage = QByteArray("this is not a database\n").repeated(100);
        writeFile(path, garbage);
        const auto database = std::make_shared<AppDatabase>(path);
        DatabaseRecoveryPrompt prompt(database);
        waitTask(prompt.check());
        QCOMPARE(prompt.problem(), DatabaseRecoveryPrompt::Problem::NotADatabase);
        QCOMPARE(prompt.file(), path);

        const auto view = makeView("import Korvel.App\nDatabaseDamageNotice {}",
                                   {{QStringLiteral("prompt"), QVariant::fromValue(&prompt)},
                                    {QStringLiteral("appName"), QStringLiteral("Korvel")}});
        QVERIFY(view);
        QQuickItem* body = findItem(view->rootObject(), QStringLiteral("database-damage-body"));
        QVERIFY(body);
        const QString text = body->property("text").toString();
        QVERIFY2(text.contains(path) && text.contains(QStringLiteral("is not a database")), qPrintable(text));
        view->grabWindow().save(screenshotFolder() + QStringLiteral("/database-not-a-database.png"));

        QQuickItem* action = findItem(view->rootObject(), QStringLiteral("database-damage-action"));
        QVERIFY(action);
        QMetaObject::invokeMethod(action, "clicked");
        // Setting aside runs asynchronously, so the kept path is awaited before the file there is
        // compared byte for byte.
        QTRY_VERIFY(!prompt.keptAt().isEmpty());
        QVERIFY(prompt.failure().isEmpty());
        QCOMPARE(readFile(prompt.keptAt()), garbage);
        QTRY_VERIFY(body->property("text").toString().contains(prompt.keptAt()));
        view->grabWindow().save(screenshotFolder() + QStringLiteral("/database-set-aside.png"));
        // A false result means the open met no problem: a new database now stands at the old path,
        // at the current schema version.
        QVERIFY(!waitTask(database->checkOpen()));
        QCOMPARE(database->openedVersion(), AppDatabase::kSchemaVersion);
        // The same button now has a second meaning: with the file set aside, it clears the
        // problem.
        QMetaObject::invokeMethod(action, "clicked");
        QCOMPARE(prompt.problem(), DatabaseRecoveryPrompt::Problem::None);
    }

    // A sound file is never offered to be set aside.
    void aSoundFileShowsNothing()
    {
        QTemporaryDir dir;
        DatabaseRecoveryPrompt prompt(std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("k.db"))));
        waitTask(prompt.check());
        QCOMPARE(prompt.problem(), DatabaseRecoveryPrompt::Problem::None);
    }
};

KORVEL_TEST_CLASS(DatabaseRecoveryTest);
#include "tst_database_recovery.moc"
