/*
 * Sets up the home screen's manager over fake stores, and shows and photographs its QML views for
 * tests. ManagerFixture feeds the same rows to the downloads notifier and to a one-page history,
 * then hands both, with the filter and selection, to HomeManagerModel. The free functions below
 * work on any QQuickView and do not need the fixture.
 */
#pragma once

#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "core/theme/theme.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "support/manual_clock.h"
#include "support/inline_match_runner.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

namespace korvel::test {

// Every value follows from the row's number, so a count gives the same rows each time. Row 5, for
// example, is completed, from vimeo, an mp4 and at 200 of 1000 bytes.
inline QList<DownloadEntity> homeFixtureRows(int count)
{
    static const QList<DownloadStatus> statuses{DownloadStatus::completed, DownloadStatus::downloading, DownloadStatus::failed,
                                                DownloadStatus::paused, DownloadStatus::queued};
    static const QStringList platforms{"youtube", "tiktok", "vimeo"};
    QList<DownloadEntity> list;
    for (int i = 1; i <= count; ++i) {
        DownloadEntity row = makeRow(i, statuses[i % statuses.size()], QStringLiteral("https://example.com/%1").arg(i));
        row.title = QStringLiteral("Clip number %1").arg(i);
        row.filename = QStringLiteral("clip %1.%2").arg(i).arg(i % 4 == 0 ? "mp3" : "mp4");
        row.platform = platforms[i % platforms.size()];
        row.totalBytes = 1000;
        // Runs from 0 to 960 and starts over every 25 rows, so it stays below totalBytes.
        row.downloadedBytes = 40 * (i % 25);
        // Each row is one second newer than the one before, so no two tie when sorted by date.
        row.createdAt = Instant(std::chrono::seconds(1'700'000'000 + i));
        list << row;
    }
    return list;
}

// The manager over real notifiers with fake stores beneath.
struct ManagerFixture {
    // Declared first and so destroyed last, because the notifier below points into it without
    // owning it.
    NotifierFixture downloads;
    MemoryStore prefs = makeMemoryStore();
    std::shared_ptr<FilterNotifier> filter;
    std::shared_ptr<FilteredDownloads> filtered;
    std::shared_ptr<BatchSelectionNotifier> selection = std::make_shared<BatchSelectionNotifier>();
    std::shared_ptr<DownloadsNotifier> notifier;
    std::unique_ptr<HomeManagerModel> manager;

    // Has a clock of its own, separate from downloads.clock, so advancing these timers does not
    // move the other.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::shared_ptr<DownloadHistoryController> history;

    explicit ManagerFixture(int count, Brand brand = Brand::korvel,
                            std::shared_ptr<DownloadMatchRunner> matches = std::make_shared<test::InlineMatchRunner>())
        : ManagerFixture(homeFixtureRows(count), brand, std::move(matches))
    {
    }
    explicit ManagerFixture(const QList<DownloadEntity>& all, Brand brand = Brand::korvel,
                            std::shared_ptr<DownloadMatchRunner> matches = std::make_shared<test::InlineMatchRunner>())
        : downloads(all)
    {
        downloads.create();
        downloads.settle();
        // The empty deleter leaves ownership with the downloads fixture; a normal one would delete
        // the notifier twice. No copy may be used once the fixture is gone.
        notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        filter = std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(prefs.store), true);
        FilteredDownloadsSources sources;
        sources.clock = downloads.clock;
        filtered = std::make_shared<FilteredDownloads>(notifier, filter, downloads.progress, sources,
                                                       std::move(matches));
        // The paged history serves the rows as they are, in one page.
        const auto page = [all](DownloadHistoryQuery, bool) -> QCoro::Task<DownloadHistoryPage> {
            // Works on the lambda's own copy of the rows, as the constructor's reference may be
            // gone when a page is asked for. Query and cursor are ignored, so filtering does not
            // narrow this history.
            DownloadHistoryPage loaded;
            for (const DownloadEntity& row : all) {
                DownloadHistoryEntry entry;
                entry.entryKey = QStringLiteral("download:%1").arg(row.id);
                entry.sortDate = row.createdAt;
                entry.representative = row;
                loaded.entries << entry;
            }
            loaded.matchingCount = all.size();
            co_return loaded;
        };
        // Gives the entries back unchanged with a default revision, so a refresh alters no row.
        const auto patch = [](QList<DownloadHistoryEntry> entries) -> QCoro::Task<DownloadHistoryLifecyclePatch> {
            co_return DownloadHistoryLifecyclePatch{std::move(entries), {}};
        };
        history = std::make_shared<DownloadHistoryController>(page, patch, timers);
        // A local copy lets the function below share ownership of the controller instead of
        // capturing this.
        const auto controller = history;
        HomeManagerModel::Sources s{notifier, filter, filtered, selection, [controller] { return controller; }, brand};
        manager = std::make_unique<HomeManagerModel>(s);
    }
};

inline QString homeShotFolder()
{
    const QString folder = QStringLiteral("/tmp/shots/home");
    QDir().mkpath(folder);
    return folder;
}

// Returns void because QVERIFY leaves with a plain return. That ends only this helper, and the
// calling test goes on.
inline void shootHomeView(QQuickView& view, const QString& name)
{
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grabWindow();
    QVERIFY(!image.isNull());
    image.save(homeShotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline std::unique_ptr<QQuickView> showHomeQml(const QString& file, const QVariantMap& properties, QSize size = {1200, 760})
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Has to come before setSource, which creates the root object and gives it these values.
    view->setInitialProperties(properties);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/Home/") + file));
    // Load errors are only logged; the view is shown and returned all the same.
    if (!view->errors().isEmpty())
        qWarning() << view->errors();
    view->show();
    return view;
}

inline void setHomeViewDark(QQuickView& view, bool dark)
{
    // Looked up through the view's own engine, so this is the theme its QML reads.
    auto* theme = view.engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
    QVERIFY(theme);
    theme->setDark(dark);
    // Without animations a picture taken right after the switch does not catch colours halfway.
    theme->setAnimationsDisabled(true);
}

} // namespace korvel::test
