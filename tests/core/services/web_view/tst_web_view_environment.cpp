/*
 * Checks how the web view environment service picks a profile folder, moves an old profile to its
 * new place and reports failures. Real files are written under a temporary root, while the engine
 * is replaced by a callback that records each folder it is asked to open and fails on request.
 * Tests set the shared members first, then build a service and await init(), and finally compare
 * the recorded folders and the files left on disk. A second service over the same root plays the
 * part of the next program start.
 */
#include "core/services/web_view/web_view_environment.h"
#include "core/services/web_view/web_view_environment_service.h"
#include "core/services/web_view/web_view_profile_layout.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Creates the parent folders first, since opening a file for writing does not create them.
void write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so a comparison with expected content also proves
// that the file is there.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands for a successfully opened engine. It knows only its folder; there is no profile object or
// cookie manager behind it, so tests can check that an environment exists but cannot use it.
class OpenedEnvironment final : public WebViewEnvironment {
public:
    explicit OpenedEnvironment(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QObject* profile() const override { return nullptr; }
    std::shared_ptr<WebViewCookieManager> cookies() const override { return nullptr; }
    QString profileFolder() const override { return m_folder; }
    void setRequestPolicy(std::shared_ptr<WebRequestPolicy>) override {}
    void setPageUserAgent(const QUrl&, const QByteArray&) override {}

private:
    QString m_folder;
};

} // namespace

class WebViewEnvironmentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // The service reads this through a callback, so a change takes effect at the next init() even
    // on a service already built.
    QString m_data;
    // Folders in the order they were tried, failed attempts included.
    QStringList m_opened;
    // Folders whose profile fails to open.
    QStringList m_failing;
    // The platform error code thrown for the folders in m_failing; it decides whether the
    // resulting failure counts as a missing runtime.
    QString m_failCode = u"0x80004005"_s;

    QString support() const { return m_root->path() + u"/support"_s; }
    WebViewProfileLayout layout() const { return WebViewProfileLayout::forBrand(support(), m_data, u"korvel"_s); }

    // Each call builds an independent service with no memory of earlier runs; only the files on
    // disk carry over. The callbacks capture this, so a service must not outlive the test object.
    std::shared_ptr<WebViewEnvironmentService> service()
    {
        WebViewEnvironmentService::Options options;
        options.supportFolder = [this] { return support(); };
        options.dataFolder = [this]() -> std::optional<QString> { return m_data; };
        options.brand = u"korvel"_s;
        options.open = [this](QString folder) -> QCoro::Task<std::shared_ptr<WebViewEnvironment>> {
            // Recorded before the check, so a fallback shows up as two entries: the failed folder,
            // then the one used instead.
            m_opened.append(folder);
            if (m_failing.contains(folder))
                throw WebViewPlatformError(m_failCode, u"cannot open"_s);
            co_return std::make_shared<OpenedEnvironment>(folder);
        };
        return std::make_shared<WebViewEnvironmentService>(std::move(options));
    }

    // Runs the task to its end and returns its failure by value. A task that succeeds yields the
    // message "no failure", which the message comparisons then reject; an exception of another
    // type passes through to the caller.
    static WebViewEnvironmentInitializationException failureOf(QCoro::Task<> task)
    {
        // The qualifier is needed: the member of the same name hides the helper in the test
        // namespace.
        const auto error = test::failureOf(std::move(task));
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const WebViewEnvironmentInitializationException& e) {
            return e;
        }
        return WebViewEnvironmentInitializationException(u"no failure"_s);
    }

private Q_SLOTS:
    // QTest calls this before every test function, so each starts with an empty root and no
    // recorded or failing folders.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_data = m_root->path() + u"/data"_s;
        m_opened.clear();
        m_failing.clear();
        m_failCode = u"0x80004005"_s;
    }

    void layoutPaths()
    {
        QCOMPARE(layout().legacyPath, support() + u"/webview_data/korvel"_s);
        QCOMPARE(layout().targetPath, m_data + u"/Dunvale/WebEngine/korvel"_s);
        // The staging folder is a sibling of the target, not a folder inside it.
        QCOMPARE(layout().stagingPath(), layout().targetPath + u".migrating"_s);
    }

    void blankDataFolderFailsUntilItIsThere()
    {
        // Spaces alone count as no data folder.
        m_data = u"   "_s;
        auto environment = service();
        const auto failure = failureOf(environment->init());
        QCOMPARE(failure.message(), u"LOCALAPPDATA is unavailable; persistent WebView2 storage cannot open"_s);
        QVERIFY(!environment->environment());
        m_data = m_root->path() + u"/data"_s;
        // The same service is asked again: a failed init() is not remembered, and the next call
        // starts over.
        test::waitTask(environment->init());
        QVERIFY(environment->environment());
        // One entry only, so the first init() failed before it reached the open callback.
        QCOMPARE(m_opened, QStringList{layout().targetPath});
    }

    void migratesThenDropsTheOldProfileOnTheNextStart()
    {
        write(layout().legacyPath + u"/Cookies"_s, "cookie-db");
        write(layout().legacyPath + u"/Local Storage/leveldb/000003.log"_s, "ls");
        // Remains of an interrupted copy. They must be thrown away, not merged into the new
        // profile.
        write(layout().stagingPath() + u"/half-copied"_s, "x");
        test::waitTask(service()->init());
        QCOMPARE(read(layout().targetPath + u"/Cookies"_s), QByteArray("cookie-db"));
        QCOMPARE(read(layout().targetPath + u"/Local Storage/leveldb/000003.log"_s), QByteArray("ls"));
        QVERIFY(!QFileInfo::exists(layout().targetPath + u"/half-copied"_s));
        QVERIFY(!QFileInfo::exists(layout().stagingPath()));
        // The marker records that the new profile has opened once. Until a later start finds it,
        // the old profile stays as the way back.
        QCOMPARE(read(layout().verifiedMarkerPath()), QByteArray("verified\n"));
        QVERIFY(QFileInfo(layout().legacyPath).isDir());
        // A new service finds the marker, deletes the old profile and opens the target again.
        test::waitTask(service()->init());
        QVERIFY(!QFileInfo::exists(layout().legacyPath));
        QCOMPARE(m_opened, (QStringList{layout().targetPath, layout().targetPath}));
    }

    void targetWithoutMarkerKeepsTheOldProfile()
    {
        write(layout().legacyPath + u"/Cookies"_s, "old");
        write(layout().targetPath + u"/Cookies"_s, "new");
        // Calling the migrator alone shows its choice before any opening: an existing target wins,
        // and the old profile is not copied over it.
        auto prepared = WebViewProfileMigrator(layout()).prepare();
        QCOMPARE(test::waitTask(std::move(prepared)), layout().targetPath);
        QVERIFY(QFileInfo(layout().legacyPath).isDir());
        // With the target failing, the service falls back to the old folder. No marker may be
        // written then, as it would let the next start delete the only profile that opens.
        m_failing = {layout().targetPath};
        test::waitTask(service()->init());
        QCOMPARE(m_opened, (QStringList{layout().targetPath, layout().legacyPath}));
        QVERIFY(!QFileInfo::exists(layout().verifiedMarkerPath()));
        QVERIFY(QFileInfo(layout().legacyPath).isDir());
    }

    void aLinkInTheOldProfileKeepsUsingIt()
    {
        write(layout().legacyPath + u"/Cookies"_s, "old");
        write(m_root->path() + u"/outside"_s, "secret");
        // The first argument is the existing file, the second the link to create. The link leads
        // out of the profile folder.
        QVERIFY(QFile::link(m_root->path() + u"/outside"_s, layout().legacyPath + u"/link"_s));
        test::waitTask(service()->init());
        QCOMPARE(m_opened, QStringList{layout().legacyPath});
        // Migration is given up as a whole: neither a partial target nor a staging folder may
        // remain, or a later start could take it for a profile.
        QVERIFY(!QFileInfo::exists(layout().targetPath));
        QVERIFY(!QFileInfo::exists(layout().stagingPath()));
        QCOMPARE(read(layout().legacyPath + u"/Cookies"_s), QByteArray("old"));
    }

    void failuresAndTheRuntimeMissingCode()
    {
        // No old profile exists yet, so there is no second folder to try and the general message
        // is expected.
        m_failing = {layout().targetPath};
        m_failCode = u"0X80070002"_s;
        auto environment = service();
        auto first = failureOf(environment->init());
        QCOMPARE(first.message(), u"Persistent WebView2 environment initialization failed"_s);
        QVERIFY(first.runtimeMissing());
        QCOMPARE(QString::fromUtf8(first.what()),
                 u"WebViewEnvironmentInitializationException: Persistent WebView2 environment initialization failed"_s);
        // After a failed init() the cookie manager comes back as null; the await itself does not
        // throw.
        QVERIFY(!test::waitTask(environment->cookieManager()));

        // Now there is an old profile to fall back to. Both folders fail, which gives the other
        // message and two recorded attempts.
        write(layout().legacyPath + u"/Cookies"_s, "old");
        m_failing = {layout().targetPath, layout().legacyPath};
        m_failCode = u"0x80004005"_s;
        m_opened.clear();
        // The temporary service lives until the end of this statement, and failureOf waits for the
        // task within it.
        auto both = failureOf(service()->init());
        QCOMPARE(both.message(), u"Neither the new nor previous WebView2 profile could open"_s);
        QVERIFY(!both.runtimeMissing());
        QCOMPARE(m_opened, (QStringList{layout().targetPath, layout().legacyPath}));
    }

    void concurrentStartsShareOneRun()
    {
        auto environment = service();
        // Both tasks are created before either is awaited; the third init() below comes after
        // completion. One opening has to serve all three.
        auto first = environment->init();
        auto second = environment->init();
        test::waitTask(std::move(first));
        test::waitTask(std::move(second));
        test::waitTask(environment->init());
        QCOMPARE(m_opened.size(), 1);
    }
};

KORVEL_TEST_CLASS(WebViewEnvironmentTest);
#include "tst_web_view_environment.moc"
