#include "support/test_registry.h"
#include "settings_road.h"

using namespace korvel::test;

// The controls that shape downloads (the Downloads page, the quiet hours, the
// chunk size and the link cache) reach the downloads the app then runs.
class SettingsDownloadsRoadTest : public SettingsRoad {
    Q_OBJECT

private Q_SLOTS:
    // The person sets the Downloads page's controls: each is in the
    // preference file at once (the quality fallback too, written there
    // directly) and outlives a kill -9, and each shows in
    // what the downloads do. Clipboard detection off keeps a copied link
    // out of the focused field; automatic start off leaves a pasted link
    // queued; with one download at a time, a limit of 100 KB/s and remuxing on, three links run one after
    // the other at about that rate and each file is an mp4.
    void theDownloadsPageControlsTakeEffect() {
        ROAD_STEP(openSettingsPage(downloadsEntry));
        saveShot(QStringLiteral("settings-downloads"));

        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 2; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        m_display->click(m_app->at(stepperMinus.x(), stepperMinus.y()));
        QVERIFY2(QTest::qWaitFor([&] { return storedConcurrency() == 1; }, roadBound(15000)),
                 qPrintable(QStringLiteral("stored count: %1").arg(storedConcurrency())));
        m_display->click(m_app->at(forceRemuxSwitch.x(), forceRemuxSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_force_remux"), QStringLiteral("true")));
        // The slider's thumb takes the focus, and one step right is 100 KB/s.
        m_display->click(m_app->at(bandwidthThumb.x(), bandwidthThumb.y()));
        m_display->key(QStringLiteral("Right"));
        ROAD_STEP(waitForStored(QStringLiteral("settings_global_bandwidth_limit"), QStringLiteral("100")));
        m_display->click(m_app->at(autoStartSwitch.x(), autoStartSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_start_downloads"), QStringLiteral("false")));
        m_display->click(m_app->at(clipboardSwitch.x(), clipboardSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_clipboard_detection"), QStringLiteral("false")));
        // Written straight to the preference file, with no saved notice.
        QCOMPARE(storedValue(QStringLiteral("quality_fallback_enabled")), QString());
        m_display->click(m_app->at(qualityFallbackSwitch.x(), qualityFallbackSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("quality_fallback_enabled"), QStringLiteral("false")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-downloads-changed"));

        ROAD_STEP(killThenRestart());
        QCOMPARE(storedConcurrency(), 1);
        QCOMPARE(storedValue(QStringLiteral("settings_force_remux")), QStringLiteral("true"));
        QCOMPARE(storedValue(QStringLiteral("settings_global_bandwidth_limit")), QStringLiteral("100"));
        QCOMPARE(storedValue(QStringLiteral("settings_auto_start_downloads")), QStringLiteral("false"));
        QCOMPARE(storedValue(QStringLiteral("settings_auto_clipboard_detection")), QStringLiteral("false"));
        QCOMPARE(storedValue(QStringLiteral("quality_fallback_enabled")), QStringLiteral("false"));

        // A link on the clipboard stays out of the field the person clicks:
        // the button beside the field shows what an empty focused field
        // offers, as it did with plain words on the clipboard.
        const QRect fieldButton(QPoint(716, 112), QSize(214, 56));
        const QPoint field = urlField.center();
        ROAD_STEP(copyToClipboard(QStringLiteral("plain words")));
        m_display->click(m_app->at(field.x(), field.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        const QImage emptyField = windowPicture().copy(fieldButton);
        // Tab takes the focus out of the field, so the click brings it back.
        m_display->key(QStringLiteral("Tab"));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        ROAD_STEP(copyToClipboard(m_server.baseUrl() + QStringLiteral("/copied/clip.mp4")));
        m_display->click(m_app->at(field.x(), field.y()));
        // The clipboard is read as the field takes the focus, and its link
        // would show within moments: a settled field that shows anything
        // else fails at once.
        QVERIFY(!QTest::qWaitFor(
            [&] { return screenSettled() && windowPicture().copy(fieldButton) != emptyField; }, roadBound(3000)));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        QVERIFY2(windowPicture().copy(fieldButton) == emptyField, "the clipboard's link came into the field");
        saveShot(QStringLiteral("settings-clipboard-off-focused"));

        const QString held = m_server.baseUrl() + QStringLiteral("/held/clip.mp4");
        ROAD_STEP(startFromUrlField(held));
        QVERIFY(waitForStatus(held, {QStringLiteral("queued")}, roadBound(20000)));
        // Given the time a start takes, it is still waiting for the person.
        QVERIFY(!QTest::qWaitFor([&] { return findRow(held).status != QStringLiteral("queued"); }, roadBound(3000)));
        QCOMPARE(findRow(held).status, QStringLiteral("queued"));
        saveShot(QStringLiteral("settings-auto-start-off-queued"));

        ROAD_STEP(openSettingsPageOfRunningApp(downloadsEntry));
        m_display->click(m_app->at(autoStartSwitch.x(), autoStartSwitch.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_auto_start_downloads"), QStringLiteral("true")));

        QStringList urls;
        for (const char* name : {"first", "second", "third"})
            urls << m_server.baseUrl() + QStringLiteral("/%1/clip.mkv").arg(QLatin1String(name));
        // Watched from the first paste until all three are done: how many
        // ran at once, and when each was first seen running and first seen done.
        const QStringList waiting{QStringLiteral("pending"), QStringLiteral("queued"), QStringLiteral("paused"),
                                  QStringLiteral("waitingForNetwork")};
        const QStringList ended{QStringLiteral("completed"), QStringLiteral("failed"), QStringLiteral("cancelled")};
        int mostAtOnce = 0;
        // The bytes a row had when first seen running, and the time since then.
        QHash<QString, QElapsedTimer> runningSince;
        QHash<QString, qint64> bytesWhenSeen;
        QHash<QString, qint64> runMs;
        const auto watch = [&](const QList<DownloadRow>& now) {
            int running = 0;
            for (const DownloadRow& row : now) {
                if (ended.contains(row.status)) {
                    if (row.status == u"completed" && runningSince.contains(row.url) && !runMs.contains(row.url))
                        runMs.insert(row.url, runningSince[row.url].elapsed());
                } else if (!waiting.contains(row.status)) {
                    ++running;
                    if (!runningSince.contains(row.url)) {
                        runningSince[row.url].start();
                        bytesWhenSeen.insert(row.url, row.downloadedBytes);
                    }
                }
            }
            mostAtOnce = std::max(mostAtOnce, running);
        };
        // Each link is looked at under the limit too before its row is kept.
        for (const QString& url : urls) {
            ROAD_STEP(pasteIntoUrlField(url));
            m_display->key(QStringLiteral("Return"));
            QVERIFY2(waitForRows([&](const QList<DownloadRow>& now) { watch(now); return rowOf(url, {})(now); },
                                 roadBound(120000)),
                     qPrintable(describe(rows())));
        }
        const bool allDone = waitForRows(
            [&](const QList<DownloadRow>& now) {
                watch(now);
                return std::all_of(urls.cbegin(), urls.cend(), [&](const QString& url) {
                    return std::any_of(now.cbegin(), now.cend(), [&](const DownloadRow& row) {
                        return row.url == url && (row.status == u"completed" || row.status == u"failed");
                    });
                });
            },
            roadBound(180000));
        QVERIFY2(allDone, qPrintable(describe(rows())));
        QCOMPARE(mostAtOnce, 1);
        for (const QString& url : urls) {
            const QString file = completedFile(url, m_largeClipSeconds);
            QVERIFY2(file.endsWith(QStringLiteral(".mp4")), qPrintable(describe(rows())));
            QVERIFY2(containerOf(file).contains(QStringLiteral("mp4")), qPrintable(containerOf(file)));
            // From the first look at it running to the remux's end: the
            // tool's start and the remux count too, so on a busy machine
            // it can be well under the limit. The cap is what matters:
            // unlimited, the file comes in a blink.
            QVERIFY2(runMs.contains(url), qPrintable(url + QStringLiteral(" was never seen running")));
            const double kibPerSecond =
                (m_largeClip.size() - bytesWhenSeen[url]) / 1024.0 / (runMs[url] / 1000.0);
            qInfo("%s: %.1f KiB/s", qPrintable(url), kibPerSecond);
            QVERIFY2(kibPerSecond > 20 && kibPerSecond < 160, qPrintable(QString::number(kibPerSecond)));
        }
    }

    // The person turns quiet hours on and sets a window around the present
    // time: the next download's yt-dlp run is capped at the quiet limit
    // (1024 KB/s). With the end set equal to the start, the window is
    // empty and the next run has no cap.
    void quietHoursCapOnlyInsideTheirWindow() {
        ROAD_STEP(openSettingsPage(advancedEntry));
        m_display->click(m_app->at(quietHoursRow.x(), quietHoursRow.y()));
        ROAD_STEP(waitForStored(QStringLiteral("settings_quiet_hours_enabled"), QStringLiteral("true")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        const QTime now = QTime::currentTime();
        const int minute = now.hour() * 60 + now.minute();
        const int from = (minute + 24 * 60 - 60) % (24 * 60);
        ROAD_STEP(setQuietTime(quietStartRow, from, QStringLiteral("settings_quiet_hours_start_minutes")));
        ROAD_STEP(setQuietTime(quietEndRow, (minute + 60) % (24 * 60), QStringLiteral("settings_quiet_hours_end_minutes")));
        saveShot(QStringLiteral("settings-quiet-hours-now"));
        QStringList runs;
        ROAD_STEP(runs = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/quiet-now/clip.mkv")));
        QVERIFY2(std::any_of(runs.cbegin(), runs.cend(),
                             [](const QString& run) { return run.contains(QStringLiteral("--limit-rate 1048576")); }),
                 qPrintable(runs.join(QLatin1Char('\n'))));

        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(setQuietTime(quietEndRow, from, QStringLiteral("settings_quiet_hours_end_minutes")));
        saveShot(QStringLiteral("settings-quiet-hours-empty"));
        ROAD_STEP(runs = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/quiet-never/clip.mkv")));
        QVERIFY2(std::none_of(runs.cbegin(), runs.cend(),
                              [](const QString& run) { return run.contains(QStringLiteral("--limit-rate")); }),
                 qPrintable(runs.join(QLatin1Char('\n'))));
    }

    // The person finds the chunk size through the search and raises it one
    // step: the next download's yt-dlp run gets that size. On the same
    // screen the link cache card counts a cache file of 1,536 B, 1,048,575 B
    // and 1 GiB (shown as 1.5 KB, 1024.0 KB and 1.0 GB in the pictures), and
    // its clear takes only the cache files away.
    void theChunkSizeReachesTheToolAndTheCacheClears() {
        ROAD_STEP(useSeasonedHome());
        const QDir cache(QDir(m_home->supportFolder()).filePath(QStringLiteral("extraction_metadata")));
        QVERIFY(QDir().mkpath(cache.path()));
        const QByteArray head = "{\"id\": \"cached\", \"pad\": \"";
        const QByteArray tail = "\"}";
        ROAD_STEP(writeBytes(cache.filePath(QStringLiteral("cached.info.json")),
                             head + QByteArray(1536 - head.size() - tail.size(), 'x') + tail));
        ROAD_STEP(writeBytes(cache.filePath(QStringLiteral("notes.txt")), "not the cache's"));
        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(openSettingsPageOfRunningApp(advancedEntry));
        ROAD_STEP(openSearchResult(QStringLiteral("chunk")));
        saveShot(QStringLiteral("settings-chunk-and-cache"));
        // The card counts again each time the section opens: 1024.0 KB, then
        // 1.0 GB (a sparse file) in the pictures.
        for (const qint64 size : {qint64(1048575), qint64(1) << 30}) {
            QFile grown(cache.filePath(QStringLiteral("cached.info.json")));
            QVERIFY(grown.resize(size));
            ROAD_STEP(clickForChange(generalEntry, "the General entry showed no other page"));
            ROAD_STEP(openSearchResult(QStringLiteral("chunk")));
            saveShot(QStringLiteral("settings-cache-%1").arg(size));
        }

        m_display->click(m_app->at(chunkThumb.x(), chunkThumb.y()));
        m_display->key(QStringLiteral("Right"));
        // The click on the thumb may store the 10 MB it shows; the key goes one step up.
        const auto chunk = [&] { return storedValue(QStringLiteral("settings_http_chunk_size_mb")).toInt(); };
        QVERIFY2(QTest::qWaitFor([&] { return chunk() > 10; }, roadBound(15000)),
                 qPrintable(QStringLiteral("chunk size stored: ") + QString::number(chunk())));

        m_display->click(m_app->at(clearCacheButton.x(), clearCacheButton.y()));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        if (modalShowing()) {
            saveShot(QStringLiteral("settings-cache-clear-asked"));
            m_display->key(QStringLiteral("Return"));
        }
        QVERIFY2(QTest::qWaitFor([&] { return !cache.exists(QStringLiteral("cached.info.json")); }, roadBound(15000)),
                 qPrintable(cache.entryList(QDir::Files).join(QLatin1Char(' '))));
        QVERIFY(cache.exists(QStringLiteral("notes.txt")));
        QVERIFY(QTest::qWaitFor([&] { return screenSettled(); }, roadBound(10000)));
        saveShot(QStringLiteral("settings-cache-cleared"));

        QStringList toolRuns;
        ROAD_STEP(toolRuns = toolRunsOfDownload(m_server.baseUrl() + QStringLiteral("/chunked/clip.mkv")));
        const QString wanted = QStringLiteral("--http-chunk-size %1M").arg(chunk());
        QVERIFY2(std::any_of(toolRuns.cbegin(), toolRuns.cend(),
                             [&](const QString& arguments) { return arguments.contains(wanted); }),
                 qPrintable(wanted + QStringLiteral(" in none of: ") + toolRuns.join(QLatin1Char('\n'))));
    }
};

KORVEL_TEST_CLASS(SettingsDownloadsRoadTest);

#include "tst_settings_downloads_road.moc"
