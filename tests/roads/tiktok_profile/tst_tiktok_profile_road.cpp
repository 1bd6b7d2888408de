#include "road_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>

using namespace korvel::test;

// A person pastes a TikTok link, presses the URL field's advanced action,
// adds the MP3 audio to the outputs and applies: the profile is stored at
// once, a kill -9 right after loses nothing, and the dialog opened again
// after the restart shows the kept choice.
class TikTokProfileRoadTest : public RoadFixture {
    Q_OBJECT

    // In the main window at the size it opens with (1152x720): the URL
    // field's advanced action (the gear beside the save folder), then in
    // the dialog (980x672 at 86,24) the MP3 audio box and the Apply button.
    static constexpr QPoint advancedAction{1032, 217};
    static constexpr QPoint mp3Box{415, 313};
    static constexpr QPoint applyButton{1009, 660};

    // The stored profile document; empty while none is stored.
    QJsonObject storedProfile() const {
        QFile file(QDir(m_home->supportFolder()).filePath(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonValue text = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("values"))
                                    .toObject()
                                    .value(QStringLiteral("settings_tiktok_download_profile_v2"));
        return QJsonDocument::fromJson(text.toString().toUtf8()).object();
    }

    // The dialog covers the point the fixture's check reads; the window's
    // bottom-left corner stays outside it and dims while it shows.
    bool dialogShowing() const {
        const QImage picture = windowPicture();
        return !picture.isNull() && qGray(picture.pixel(43, picture.height() - 15)) < 200;
    }

    void openTheProfileDialog(const QString& shot) {
        ROAD_STEP(pasteIntoUrlField(QStringLiteral("https://www.tiktok.com/@owl/video/7350000000000000001")));
        saveShot(shot + QStringLiteral("-pasted"));
        m_display->click(m_app->at(advancedAction.x(), advancedAction.y()));
        QVERIFY2(QTest::qWaitFor([&] { return dialogShowing() && screenSettled(); }, roadBound(15000)),
                 "the advanced action opened no dialog");
        saveShot(shot);
    }

private Q_SLOTS:
    void initTestCase() { ROAD_STEP(prepareSuite()); }
    void cleanup() { finishRoad(); }

    void addTheAudioToTheProfile() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(storedProfile().isEmpty());
        ROAD_STEP(openTheProfileDialog(QStringLiteral("tiktok-profile-opened")));

        m_display->click(m_app->at(mp3Box.x(), mp3Box.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(5000)));
        saveShot(QStringLiteral("tiktok-profile-mp3-on"));
        m_display->click(m_app->at(applyButton.x(), applyButton.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedProfile().value(QStringLiteral("mp3Audio")).toBool(); },
                                 roadBound(15000)),
                 "Apply stored no profile with the audio");
        QVERIFY2(QTest::qWaitFor([&] { return !dialogShowing() && screenSettled(); }, roadBound(10000)),
                 "the dialog stayed open after Apply");
        QCOMPARE(storedProfile().value(QStringLiteral("kind")).toString(), QStringLiteral("tiktok_outputs"));
        QVERIFY(storedProfile().value(QStringLiteral("hdVideo")).toBool());

        m_app->signal(SIGKILL);
        QVERIFY(m_app->waitForExit(roadBound(10000)));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        QVERIFY(storedProfile().value(QStringLiteral("mp3Audio")).toBool());
        ROAD_STEP(openTheProfileDialog(QStringLiteral("tiktok-profile-after-restart")));
    }
};

KORVEL_TEST_CLASS(TikTokProfileRoadTest);

#include "tst_tiktok_profile_road.moc"
