#include "app_fixture.h"
#include "core/utils/json.h"
#include "support/local_http_server.h"
#include "support/test_files.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <csignal>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The application in its own process (the app peer), over one data folder.
class AppProcess {
public:
    explicit AppProcess(const QTemporaryDir& root, const QMap<QString, QString>& extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        environment.insert(QStringLiteral("KORVEL_PEER_ROOT"), root.path());
        environment.insert(QStringLiteral("KORVEL_TOOLS_CATALOG"), root.filePath(QStringLiteral("catalog")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/korvel_app_peer"); }

    void start(const QStringList& arguments = {})
    {
        m_process.start(program(), arguments);
        QVERIFY(m_process.waitForStarted());
    }
    // Waits for a line starting with `prefix` and gives it; empty when the
    // process ended or went silent first.
    QString awaitLine(const QString& prefix)
    {
        const bool seen = QTest::qWaitFor(
            [&] {
                while (m_process.canReadLine()) {
                    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (line.startsWith(prefix)) {
                        m_line = line;
                        return true;
                    }
                }
                return m_process.state() == QProcess::NotRunning;
            },
            120000);
        return seen ? std::exchange(m_line, QString()) : QString();
    }
    void write(const QByteArray& line) { m_process.write(line + '\n'); }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    bool finished() { return m_process.waitForFinished(60000); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_line;
};

// Processes whose command line holds `text`.
int processesNaming(const QString& text)
{
    int found = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            ++found;
    }
    return found;
}

// A data folder the app starts in without asking anything.
void prepareQuietRoot(const QTemporaryDir& root)
{
    const QString support = supportFolderIn(root);
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    QVERIFY(QDir().mkpath(downloads));
    writeQuietPreferences(support, downloads);
    installToolLaunchers(support);
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("catalog"))));
}

QString logOf(const QString& support)
{
    const QDir logs(QDir(support).filePath(QStringLiteral("logs")));
    return QString::fromUtf8(readFile(logs.filePath(logs.entryList(QDir::Files).value(0))));
}

} // namespace

// The application as the desktop runs it, in its own process: a website link
// handed over by a second launch, and the end of the session by SIGTERM.
class AppProcessTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_media;
    std::shared_ptr<std::string> m_body = std::make_shared<std::string>();
    TestLatch m_release;
    std::atomic<bool> m_halfServed{false};
    std::atomic<int> m_requests{0};
    // Declared last, so it stops, and its threads end, before the body and
    // the latch a transfer still in flight reads are gone.
    LocalHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        const QByteArray clip = makeClip(m_media.path());
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        for (int i = 0; i < 40; ++i)
            m_body->append(clip.toStdString());
        // The second half of the clip waits until the test lets it go.
        m_server.server().Get("/held/clip.mp4", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_requests;
            clampRangesToBody(req, m_body->size());
            res.set_content_provider(m_body->size(), "video/mp4",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const size_t half = m_body->size() / 2;
                                         if (offset >= half) {
                                             m_halfServed = true;
                                             if (!m_release.wait(std::chrono::seconds(120)))
                                                 return false;
                                         }
                                         const size_t end = offset < half ? std::min(offset + length, half)
                                                                          : offset + length;
                                         sink.write(m_body->data() + offset, std::min(end, m_body->size()) - offset);
                                         return true;
                                     });
        });
        m_server.start();
    }
    void cleanupTestCase() { m_release.open(); }

    // A link opened by a second launch reaches the running window and asks
    // the user, naming its host; nothing is fetched until the user agrees.
    // SIGTERM mid-fetch ends the session cleanly: the flush runs, the session
    // is stamped "session_end:sigterm", the process exits 0 and leaves no
    // child behind.
    void aConfirmedLinkFromASecondLaunchAndSigterm()
    {
        QTemporaryDir root;
        prepareQuietRoot(root);
        const QString support = supportFolderIn(root);

        AppProcess app(root);
        app.start();
        const qint64 pid = app.process().processId();
        QCOMPARE(app.awaitLine(QStringLiteral("screen Shell")), QStringLiteral("screen Shell"));

        const QString url = m_server.baseUrl() + QStringLiteral("/held/clip.mp4");
        const QString link = QStringLiteral("korvel://download?url=") + QString::fromLatin1(QUrl::toPercentEncoding(url));
        AppProcess second(root);
        second.start({link});
        QVERIFY(second.finished());
        QCOMPARE(second.process().exitCode(), 0);

        const QString question = app.awaitLine(QStringLiteral("question "));
        QVERIFY2(question.contains(QStringLiteral("127.0.0.1")), qPrintable(question));
        QCOMPARE(m_requests.load(), 0);
        app.write("answer " + question.section(QLatin1Char(' '), 1, 1).toUtf8() + " 1");
        QTRY_VERIFY_WITH_TIMEOUT(m_halfServed.load(), 120000);

        app.signal(SIGTERM);
        QVERIFY(app.finished());
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        const Json session = Json::parse(readFile(QDir(support).filePath(QStringLiteral("session.json"))).toStdString());
        QCOMPARE(QString::fromStdString(session.value("reason", std::string())), QStringLiteral("session_end:sigterm"));
        QCOMPARE(QString::fromStdString(session.value("state", std::string())), QStringLiteral("ended"));
        // Session-end stamps have a folder of this user's alone, never the shared temporary one.
        const QFileInfo stamps(QDir(support).filePath(QStringLiteral("session_stamps")));
        QVERIFY(stamps.isDir() && !stamps.isSymLink());
        QCOMPARE(stamps.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(QDir::temp().entryList({QStringLiteral("*_session_end_%1*").arg(pid)}).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(processesNaming(url), 0, 30000);
        const QString log = logOf(support);
        QVERIFY(log.contains(QStringLiteral("Quit: close requested (Linux sigterm)")));
        QVERIFY(log.contains(QStringLiteral("Quit: flush complete")));
    }

    // Smoke mode drives the install hand-off of the running app with the
    // given installer: the app records the pending install, stamps its session
    // "update" and exits 0; the helper then puts the installer in place of the
    // program and starts it. A missing installer exits 4, one that cannot be
    // started 3, and neither touches the program.
    void smokeModeHandsTheInstallerOver_data()
    {
        QTest::addColumn<QByteArray>("installer");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("installs") << QByteArray("#!/bin/sh\necho relaunched > \"$(dirname \"$0\")/relaunched\"\n") << 0;
        QTest::newRow("missing") << QByteArray() << 4;
        QTest::newRow("unstartable") << QByteArray("\x01\x02 not a program") << 3;
    }
    void smokeModeHandsTheInstallerOver()
    {
        QFETCH(QByteArray, installer);
        QFETCH(int, exitCode);
        QTemporaryDir root;
        prepareQuietRoot(root);
        const QString support = supportFolderIn(root);
        const QByteArray oldProgram = "#!/bin/sh\nexit 0\n";
        const QString program = root.filePath(QStringLiteral("Korvel.AppImage"));
        writeExecutable(program, oldProgram);
        const QString installerPath = root.filePath(QStringLiteral("fake-install"));
        if (!installer.isEmpty())
            writeExecutable(installerPath, installer);

        AppProcess app(root, {{QStringLiteral("KORVEL_UPDATE_SMOKE"), QStringLiteral("1")},
                              {QStringLiteral("APPIMAGE"), program}});
        app.start({QStringLiteral("--update-smoke-install=") + installerPath,
                   QStringLiteral("--update-smoke-version=99.0.0")});
        QVERIFY(app.finished());
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), exitCode);
        const QString log = logOf(support);
        if (exitCode == 4) {
            QVERIFY(log.contains(QStringLiteral("Update smoke: installer not found at ") + installerPath));
        } else if (exitCode == 3) {
            QVERIFY2(log.contains(QStringLiteral("Update smoke: handoff did not occur: Install failed: ")), qPrintable(log));
            QVERIFY(QFile::exists(installerPath));
        }
        if (exitCode != 0) {
            QCOMPARE(readFile(program), oldProgram);
            return;
        }
        const Json session = Json::parse(readFile(QDir(support).filePath(QStringLiteral("session.json"))).toStdString());
        QCOMPARE(QString::fromStdString(session.value("reason", std::string())), QStringLiteral("update"));
        const Json preferences =
            Json::parse(readFile(QDir(support).filePath(QStringLiteral("preferences.json"))).toStdString());
        const Json pending = Json::parse(preferences["values"].value("app_update_pending_install_v1", std::string("{}")));
        QCOMPARE(QString::fromStdString(pending.value("target_version", std::string())), QStringLiteral("99.0.0"));
        QCOMPARE(QString::fromStdString(pending.value("source", std::string())), QStringLiteral("ci_smoke"));
        // The helper waits for this process to end, then installs and relaunches.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath(QStringLiteral("relaunched"))), 60000);
        QCOMPARE(readFile(program), installer);
        QVERIFY(!QFile::exists(installerPath));
    }
};

KORVEL_TEST_CLASS(AppProcessTest);
#include "tst_app_process.moc"
