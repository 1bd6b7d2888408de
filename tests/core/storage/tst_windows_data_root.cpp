/*
 * Checks how the Windows data folder is chosen between the current and the legacy location, and
 * where each brand's downloads go by default. The tests run on any platform because a temporary
 * directory stands in for the known folders: lookup() maps ids to its subfolders, and roaming(),
 * pin() and legacy() name the places the decision reads or writes. Each test lays out files first,
 * calls the decision or the install, then looks at the result and at what was left on disk. The
 * directory is shared by the whole class, so init() must empty it before each test.
 */
#include "core/errors/app_exception.h"
#include "core/storage/brand_download_path_resolver.h"
#include "core/storage/windows_data_root.h"
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// A PathService with fixed answers, where std::nullopt stands for a folder the system does not
// offer. The support and cache directories return an empty string.
class FolderPaths final : public PathService {
public:
    FolderPaths(std::optional<QString> downloads, std::optional<QString> documents)
        : m_downloads(std::move(downloads))
        , m_documents(std::move(documents))
    {
    }
    QString applicationSupportDirectory() const override { return {}; }
    QString applicationCacheDirectory() const override { return {}; }
    std::optional<QString> downloadsDirectory() const override { return m_downloads; }
    std::optional<QString> documentsDirectory() const override { return m_documents; }

private:
    std::optional<QString> m_downloads;
    std::optional<QString> m_documents;
};

} // namespace

class WindowsDataRootTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString roaming() const { return m_dir.filePath(QStringLiteral("data")); }
    QString pin() const { return roaming() + QStringLiteral("/Korvel/Korvel Desktop/.data-root"); }
    QString legacy() const { return roaming() + QStringLiteral("/Caldrevin/Korvel Desktop"); }
    // Maps the roaming id to "/data" under the temporary directory and any other id to "/cache".
    // The base path is captured by value, so the returned lookup does not depend on this object.
    KnownFolderLookup lookup() const
    {
        const QString base = m_dir.path();
        return [base](const QString& id) -> std::optional<QString> {
            return base + (id == QLatin1String(KnownFolder::roamingAppData) ? "/data" : "/cache");
        };
    }

private Q_SLOTS:
    // removeRecursively() deletes the directory itself as well as its contents, so it has to be
    // made again before a test can use it.
    void init() { QVERIFY(QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path())); }

    void freshMachinePinsCurrent()
    {
        QVERIFY(decideWindowsDataRoot("Korvel", "Korvel Desktop", roaming()) == WindowsDataRoot::current);
        QFile file(pin());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json json = Json::parse(file.readAll().toStdString());
        // The keys are collected in iteration order and compared as a list, so this checks the
        // order in which the pin is written as well as the names.
        std::vector<std::string> keys;
        for (const auto& [key, _] : json.items())
            keys.push_back(key);
        QCOMPARE(keys, (std::vector<std::string>{"product", "company", "created_utc", "rule"}));
        QVERIFY(json["company"] == "Korvel");
    }

    void nonEmptyLegacyWinsWithoutPin()
    {
        QVERIFY(QDir().mkpath(legacy()));
        // Opening a temporary QFile for writing creates a zero-byte file, which is closed at the
        // end of the statement. One empty file is enough for the legacy folder to count as
        // non-empty.
        QFile(legacy() + "/settings.json").open(QIODevice::WriteOnly);
        QVERIFY(decideWindowsDataRoot("Korvel", "Korvel Desktop", roaming()) == WindowsDataRoot::legacy);
        // Choosing the legacy folder must leave no pin behind. The install below then decides
        // afresh and has to reach the same answer.
        QVERIFY(!QFile::exists(pin()));
        const auto install = installWindowsDataRoot(BrandConfig::resolve(Brand::korvel), lookup());
        QVERIFY(install->decision == WindowsDataRoot::legacy);
        QCOMPARE(install->paths->applicationSupportDirectory(), legacy());
        QCOMPARE(install->paths->applicationCacheDirectory(), m_dir.filePath("cache/Caldrevin/Korvel Desktop"));
    }

    void emptyLegacyIsIgnored()
    {
        QVERIFY(QDir().mkpath(legacy()));
        QVERIFY(decideWindowsDataRoot("Korvel", "Korvel Desktop", roaming()) == WindowsDataRoot::current);
        QVERIFY(QFile::exists(pin()));
    }

    void pinBeatsLegacy()
    {
        QVERIFY(QDir().mkpath(QFileInfo(pin()).path()));
        QFile corrupt(pin());
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The length is given because the text starts with a zero byte and would otherwise be
        // taken as empty: 2 raw bytes and the 8 of "not json" make 10.
        corrupt.write("\x00\xffnot json", 10);
        corrupt.close();
        QVERIFY(QDir().mkpath(legacy()));
        QFile(legacy() + "/x").open(QIODevice::WriteOnly);
        QVERIFY(decideWindowsDataRoot("Korvel", "Korvel Desktop", roaming()) == WindowsDataRoot::current);
        // The size is still 10, so an unreadable pin counts by its mere existence and is not
        // rewritten.
        QFile kept(pin());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll().size(), 10);
    }

    void unwritableRootStillChoosesCurrent()
    {
        // The superuser passes permission checks, so for that user the mkdir probe below would
        // succeed and the test would prove nothing.
        KORVEL_RUN_UNPRIVILEGED();
        QVERIFY(QDir().mkpath(roaming()));
        QFile::setPermissions(roaming(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!QDir().mkdir(roaming() + "/probe"));
        QVERIFY(decideWindowsDataRoot("Korvel", "Korvel Desktop", roaming()) == WindowsDataRoot::current);
        const auto install = installWindowsDataRoot(BrandConfig::resolve(Brand::korvel), lookup());
        // The decision and the install both go through on a read-only root; the error comes when
        // the directory is asked for.
        QVERIFY_THROWS_EXCEPTION(AppException, install->paths->applicationSupportDirectory());
        QFile::setPermissions(roaming(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void ostraneFamilyInstallsNothing()
    {
        QVERIFY(!installWindowsDataRoot(BrandConfig::resolve(Brand::dunvale), lookup()));
        QVERIFY(!installWindowsDataRoot(BrandConfig::resolve(Brand::ostrane), lookup()));
    }

    void failingLookupFallsBackToEnvironment()
    {
        auto throwing = [](const QString&) -> std::optional<QString> { throw std::runtime_error("no known folders"); };
        qputenv("XDG_DATA_HOME", roaming().toUtf8());
        // With the lookup throwing, both roots must come from the environment. An empty cache
        // variable is enough for nothing to be installed, even though the data variable is set.
        qputenv("XDG_CACHE_HOME", QByteArray());
        QVERIFY(!installWindowsDataRootSafely(BrandConfig::resolve(Brand::korvel), throwing));
        qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
        const auto install = installWindowsDataRootSafely(BrandConfig::resolve(Brand::korvel), throwing);
        QVERIFY(install);
        QVERIFY(install->decision == WindowsDataRoot::current);
        // The environment belongs to the whole process, so the variables are removed before other
        // tests run.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }

    void downloadFolders()
    {
        const QString downloads = m_dir.filePath("Downloads");
        const QString documents = m_dir.filePath("Documents");
        QVERIFY(QDir().mkpath(downloads) && QDir().mkpath(documents));
        FolderPaths paths(downloads, documents);
        QCOMPARE(BrandDownloadPathResolver(BrandConfig::resolve(Brand::korvel), paths).resolveFirstLaunchDefault(),
                 downloads);
        const BrandDownloadPathResolver murello(BrandConfig::resolve(Brand::murello), paths);
        // Asking for the picker's default names the brand's subfolder without creating it, while
        // the first-launch default creates it. The order of these checks matters, since the second
        // call makes the folder.
        QCOMPARE(murello.resolvePickerDefault(), downloads + "/Murello");
        QVERIFY(!QFileInfo::exists(downloads + "/Murello"));
        QCOMPARE(murello.resolveFirstLaunchDefault(), downloads + "/Murello");
        QVERIFY(QFileInfo(downloads + "/Murello").isDir());

        FolderPaths noDownloads(std::nullopt, documents);
        QCOMPARE(BrandDownloadPathResolver(BrandConfig::resolve(Brand::ostrane), noDownloads).resolveFirstLaunchDefault(),
                 documents + "/Ostrane");
        FolderPaths nothing(std::nullopt, std::nullopt);
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 BrandDownloadPathResolver(BrandConfig::resolve(Brand::dunvale), nothing)
                                     .resolveFirstLaunchDefault());
    }
};

KORVEL_TEST_CLASS(WindowsDataRootTest);
#include "tst_windows_data_root.moc"
