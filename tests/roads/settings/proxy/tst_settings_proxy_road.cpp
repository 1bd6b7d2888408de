#include "support/test_registry.h"
#include "settings_road.h"

#include <mutex>

using namespace korvel::test;

namespace {

// A forward proxy that serves every proxied file from the clip it is given
// and keeps the target of each request it was asked for.
class RecordingProxy {
public:
    explicit RecordingProxy(const QByteArray& clip)
        : m_body(std::make_shared<const std::string>(clip.toStdString())) {
        m_server.server().Get(".*/proxied/.*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                const std::lock_guard lock(m_mutex);
                m_targets << QString::fromStdString(request.target);
            }
            clampRangesToBody(request, m_body->size());
            response.set_content(*m_body, "video/x-matroska");
        });
        m_server.start();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    QStringList targets() const {
        const std::lock_guard lock(m_mutex);
        return m_targets;
    }
    bool asked(const QString& name) const {
        return std::any_of(targets().cbegin(), targets().cend(),
                           [&name](const QString& target) { return target.endsWith(QLatin1Char('/') + name); });
    }

private:
    LocalHttpServer m_server;
    std::shared_ptr<const std::string> m_body;
    mutable std::mutex m_mutex;
    QStringList m_targets;
};

} // namespace

class SettingsProxyRoadTest : public SettingsRoad {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the rail's
    // Home entry, and the resume button of the download list's first row.
    static constexpr QPoint homeEntry{76, 137};
    static constexpr QPoint resumeButton{953, 409};

private Q_SLOTS:
    // The person changes the proxy on the Advanced page: the next link run
    // by yt-dlp, and the next download the engine's own transfer makes (a
    // direct download queued by the browser and paused, which the person
    // then resumes), both go through the new proxy and none through the old
    // one. The links name a closed port, so only a proxy reaches them.
    void aProxyChangedInSettingsCarriesTheNextToolRuns() {
        RecordingProxy before(m_largeClip);
        RecordingProxy after(m_largeClip);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(storePreferences({{QStringLiteral("settings_proxy_url"), before.url()}}));
        const QString direct = QStringLiteral("http://127.0.0.1:9/proxied/queued.mkv");
        const QString paused = QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, download_method) "
                                              "VALUES ('%1', 'queued.mkv', '%2', 'paused', 'native_direct')")
                                   .arg(direct, m_home->downloads());
        QVERIFY(changeRows(m_home->databaseFile(), paused.toUtf8()));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));

        ROAD_STEP(openDialogWith(proxyRow, "the proxy row"));
        m_display->key(QStringLiteral("ctrl+a"));
        m_display->type(after.url());
        m_display->key(QStringLiteral("Return"));
        ROAD_STEP(waitForStored(QStringLiteral("settings_proxy_url"), QStringLiteral("\"%1\"").arg(after.url())));
        QVERIFY(QTest::qWaitFor([&] { return !modalShowing() && screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-proxy-changed"));
        QCOMPARE(findRow(direct).status, QStringLiteral("paused"));

        QVERIFY2(clickAndSettle(homeEntry), "the rail's Home entry showed nothing");
        saveShot(QStringLiteral("settings-proxy-paused-row"));
        m_display->click(m_app->at(resumeButton.x(), resumeButton.y()));
        QVERIFY2(waitForStatus(direct, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        const QString link = QStringLiteral("http://127.0.0.1:9/proxied/clip.mkv");
        ROAD_STEP(startFromUrlField(link));
        QVERIFY2(waitForStatus(link, {QStringLiteral("completed")}, roadBound(120000)), qPrintable(describe(rows())));
        QVERIFY2(after.asked(QStringLiteral("clip.mkv")), qPrintable(after.targets().join(QLatin1Char('\n'))));
        QVERIFY2(after.asked(QStringLiteral("queued.mkv")), qPrintable(after.targets().join(QLatin1Char('\n'))));
        QVERIFY2(before.targets().isEmpty(), qPrintable(before.targets().join(QLatin1Char('\n'))));
    }
};

KORVEL_TEST_CLASS(SettingsProxyRoadTest);

#include "tst_settings_proxy_road.moc"
