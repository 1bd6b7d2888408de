#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "../../downloads/presentation/notifier_fixture.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "core/providers/state_notifier.h"
#include "features/home/presentation/home_list_feed.h"
#include "support/test_registry.h"
#include "support/inline_match_runner.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Two videos of one source playlist, then an audio file and a video of their own.
QList<DownloadEntity> feedRows()
{
    QList<DownloadEntity> rows;
    for (qint64 id = 1; id <= 4; ++id) {
        DownloadEntity row = makeRow(id, DownloadStatus::completed);
        row.filename = QStringLiteral("clip %1.%2").arg(id).arg(id == 3 ? "mp3" : "mp4");
        row.createdAt = Instant(std::chrono::seconds(1'700'000'000 + id));
        if (id <= 2) {
            row.playlistId = QStringLiteral("yt_PL1");
            row.playlistIndex = id;
        }
        rows << row;
    }
    return rows;
}

QStringList feedIdentities(const DownloadListItemModel& model)
{
    QStringList identities;
    for (int row = 0; row < model.count(); ++row)
        identities << model.identityAt(row);
    return identities;
}

// No extraction runs in the URL field: no provisional row, and no change.
class NoProvisionalRow final : public ProvisionalRowSource {
public:
    StateNotifierBase& changes() const override { return m_idle; }
    ExtractionProvisionalSource provisional() const override { return {}; }

private:
    mutable StateNotifier<bool> m_idle{false};
};

// The home list over the notifier's rows, filtered.
struct HomeFeedRig {
    NotifierFixture downloads{feedRows()};
    MemoryStore prefs = makeMemoryStore();
    std::shared_ptr<FilterNotifier> filter;
    HomeListFeed::Sources feed;
    std::unique_ptr<HomeListFeed> list;

    HomeFeedRig()
    {
        downloads.create();
        downloads.settle();
        const auto notifier = std::shared_ptr<DownloadsNotifier>(downloads.notifier.get(), [](DownloadsNotifier*) {});
        filter = std::make_shared<FilterNotifier>(std::make_shared<FilterPersistenceService>(prefs.store), true);
        FilteredDownloadsSources sources;
        sources.clock = downloads.clock;
        feed.model = std::make_shared<DownloadListItemModel>();
        feed.filtered = std::make_shared<FilteredDownloads>(notifier, filter, downloads.progress, sources,
                                                       std::make_shared<test::InlineMatchRunner>());
        feed.downloads = notifier;
        feed.filter = filter;
        feed.provisional = std::make_shared<NoProvisionalRow>();
        list = std::make_unique<HomeListFeed>(feed);
    }
};

} // namespace

class HomeListFeedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // On the all tab a source playlist is one group row; on another tab its
    // downloads are rows of their own.
    void theAllTabGroupsSourcePlaylists()
    {
        HomeFeedRig rig;
        const auto& feed = rig.feed;
        const auto& filter = rig.filter;

        const QString group = QStringLiteral("group_ytSourcePlaylist_yt_PL1");
        QCOMPARE(feedIdentities(*feed.model), (QStringList{"download_4", "download_3", group}));
        filter->selectTab(int(FilterTab::video));
        QCOMPARE(feedIdentities(*feed.model), (QStringList{"download_4", "download_2", "download_1"}));
        filter->selectTab(int(FilterTab::all));
        QCOMPARE(feedIdentities(*feed.model), (QStringList{"download_4", "download_3", group}));
    }

    // A write that adds a row and changes another reaches the list through
    // the filtered rows and the downloads state, and is assembled once, with
    // the rows as they are after it.
    void oneWriteIsAssembledOnce()
    {
        HomeFeedRig rig;
        QSignalSpy assemblies(rig.feed.model.get(), &DownloadListItemModel::itemsSettled);
        DownloadEntity added = makeRow(5, DownloadStatus::completed);
        added.createdAt = Instant(std::chrono::seconds(1'700'000'010));
        rig.downloads.store->rows.prepend(added);
        rig.downloads.store->find(3)->status = DownloadStatus::failed;
        rig.downloads.store->emitRows();
        QCOMPARE(assemblies.count(), 1);
        const QString group = QStringLiteral("group_ytSourcePlaylist_yt_PL1");
        QCOMPARE(feedIdentities(*rig.feed.model), (QStringList{"download_5", "download_4", "download_3", group}));
        QVERIFY(rig.feed.model->downloadAt(2)->status == DownloadStatus::failed);
    }

    // A file found missing reaches the list as a flag of that row alone; a
    // write that changes the row and drops its flag shows both.
    void missingFlagsReachTheListWithTheRowsTheyChange()
    {
        HomeFeedRig rig;
        const DownloadEntity audio = *rig.downloads.store->find(3);
        rig.downloads.notifier->revalidateFile(3, audio.savePath, audio.filename);
        QVERIFY(rig.downloads.notifier->state().isFileMissing(3));
        QVERIFY(rig.feed.model->fileMissing(3));
        for (const qint64 other : {1, 2, 4})
            QVERIFY(!rig.feed.model->fileMissing(other));
        QCOMPARE(rig.feed.model->downloadAt(1)->id, 3);

        rig.downloads.store->find(3)->status = DownloadStatus::failed;
        rig.downloads.store->emitRows();
        QVERIFY(!rig.downloads.notifier->state().isFileMissing(3));
        QVERIFY(!rig.feed.model->fileMissing(3));
        QVERIFY(rig.feed.model->downloadAt(1)->status == DownloadStatus::failed);
    }
};

KORVEL_TEST_CLASS(HomeListFeedTest);
#include "tst_home_list_feed.moc"
