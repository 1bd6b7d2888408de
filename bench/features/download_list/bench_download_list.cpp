#include "features/download_list/presentation/download_list_item_model.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

constexpr int tableSize = 10'000;

// Ten thousand downloads: singles, TikTok posts, gallery carousels, source
// playlist groups, user-playlist members and execution-owned rows, ten of
// them running.
QList<DownloadEntity> table() {
    QList<DownloadEntity> rows;
    rows.reserve(tableSize);
    for (int i = 0; i < tableSize; ++i) {
        DownloadEntity row;
        row.id = tableSize - i;
        row.url = QStringLiteral("https://example.com/watch?v=%1").arg(i);
        row.filename = QStringLiteral("Clip number %1.mp4").arg(i);
        row.title = QStringLiteral("Clip number %1").arg(i);
        row.platform = QStringLiteral("youtube");
        row.savePath = QStringLiteral("/downloads");
        row.status = i < 10 ? DownloadStatus::downloading : DownloadStatus::completed;
        row.totalBytes = 50'000'000;
        row.downloadedBytes = i < 10 ? 1'000 : 50'000'000;
        row.createdAt = Instant(std::chrono::seconds(1'700'000'000 + i));
        switch (i % 10) {
        case 3: // TikTok posts of three files
            row.sourceKind = QStringLiteral("tiktok_post");
            row.sourceSelectionId = QStringLiteral("tiktok_post_%1").arg(i / 30);
            break;
        case 5: // gallery carousels
            row.downloadMethod = DownloadMethod::galleryDl;
            row.url = QStringLiteral("https://gallery.example/%1").arg(i / 40);
            row.filename = QStringLiteral("%1.jpg").arg(i);
            break;
        case 7: // source playlist selections
            row.playlistId = QStringLiteral("yt_PL%1__sel_0123456789abcdef").arg(i / 100);
            row.playlistIndex = i;
            break;
        case 9: // execution-owned rows
            row.playlistId = QStringLiteral("batch_exec%1").arg(i / 200);
            break;
        default: break;
        }
        rows << row;
    }
    return rows;
}

DownloadListAssemblyInput inputOf(const QList<DownloadEntity>& rows, std::optional<DownloadRecordRevision> revision) {
    DownloadListAssemblyInput input;
    input.downloads = rows;
    input.recordRevision = std::move(revision);
    input.groupSourcePlaylists = true;
    input.includePlaylistExecutions = true;
    input.groupUserPlaylists = true;
    for (int p = 0; p < 50; ++p)
        input.memberships.append({qint64(p * 13 + 1), QStringLiteral("user%1").arg(p % 5), QStringLiteral("Mine"), p});
    for (int e = 0; e < tableSize / 200; ++e) {
        PlaylistExecutionSession session;
        session.id = QStringLiteral("exec%1").arg(e);
        session.state = PlaylistExecutionState::completed;
        session.createdAt = Instant(std::chrono::seconds(1'700'000'000 + e));
        input.executions.append(session);
    }
    return input;
}

// One structural change: a status changes and a new download arrives on top.
// With argument 1 the downloads state names the two changed downloads, as
// the notifier publishes them; with 0 every record is compared. The new
// download joins an execution's row, or with argument 2 (named as with 1) it
// is a row of its own.
void structuralChange(benchmark::State& state) {
    const bool revisions = state.range(0) != 0;
    const bool ownRow = state.range(0) == 2;
    const auto revisionOf = [revisions](quint64 number, QSet<qint64> changed) {
        return revisions ? std::optional<DownloadRecordRevision>({number, std::move(changed)}) : std::nullopt;
    };
    auto registry = std::make_shared<DownloadProgressRegistry>();
    DownloadListItemModel model(registry);
    QList<DownloadEntity> rows = table();
    quint64 revision = 1;
    model.setInput(inputOf(rows, revisionOf(revision, {})), {}, {});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    qint64 next = tableSize + 1;
    for (auto _ : state) {
        // The new downloads state is the notifier's work, not the list's.
        state.PauseTiming();
        rows[20].status = rows[20].status == DownloadStatus::completed ? DownloadStatus::failed : DownloadStatus::completed;
        DownloadEntity added = ownRow ? rows[rows.size() - 2] : rows.last();
        added.id = next++;
        rows.prepend(added);
        const DownloadListAssemblyInput input = inputOf(rows, revisionOf(++revision, {rows[21].id, added.id}));
        state.ResumeTiming();
        model.setInput(input, {}, {});
    }
    state.counters["resets"] = double(resets.count());
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(structuralChange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The notifier's side of that change: the new downloads state, with which
// downloads it changed.
void downloadsStateChange(benchmark::State& state) {
    DownloadsState downloads = DownloadsState().copyWith({.downloads = table()});
    qint64 next = tableSize + 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A new read of the table: every record new, one row changed, one added.
        QList<DownloadEntity> rows = downloads.downloads.toList();
        rows[20].status = rows[20].status == DownloadStatus::completed ? DownloadStatus::failed : DownloadStatus::completed;
        DownloadEntity added = rows.last();
        added.id = next++;
        rows.prepend(added);
        DownloadRecords read(std::move(rows));
        state.ResumeTiming();
        downloads = downloads.copyWith({.downloads = std::move(read)});
    }
    state.counters["changed"] = double(downloads.changedDownloadIds.size());
}
BENCHMARK(downloadsStateChange)->Unit(benchmark::kMillisecond);

// The stored run plan of a yt-dlp download that picked a quality.
QString runPlan() {
    RetryDownloadPlan plan;
    plan.format = QStringLiteral("bestvideo[height<=1080]+bestaudio/best[height<=1080]");
    plan.mergeFormatPriority = QStringLiteral("mp4/mkv/webm");
    plan.maxVideoHeight = 1080;
    plan.downloadOptions.embedMetadata = true;
    plan.downloadOptions.embedThumbnail = true;
    plan.subtitlesEnabled = true;
    plan.subtitlesLanguages = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr")};
    return plan.toJsonString();
}

// Ten downloads each reporting ten times a second: only per-row progress
// changes. With argument 1 the running downloads carry their run plan and a
// quality label, as yt-dlp downloads do.
void progressTicks(benchmark::State& state) {
    auto registry = std::make_shared<DownloadProgressRegistry>();
    DownloadListItemModel model(registry);
    QList<DownloadEntity> rows = table();
    if (state.range(0) != 0) {
        for (int i = 0; i < 10; ++i) {
            rows[i].downloadMethod = DownloadMethod::ytdlp;
            rows[i].qualityLabel = QStringLiteral("1080p");
            rows[i].executionPlanJson = runPlan();
        }
    }
    model.setInput(inputOf(rows, std::nullopt), {}, {});
    registry->syncPersisted(rows);
    // Rows build their look when a view first reads them: the list is read
    // through once, as a view that was scrolled down to its end.
    for (int r = 0; r < model.rowCount(); ++r)
        benchmark::DoNotOptimize(model.data(model.index(r), DownloadListItemModel::TitleRole));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    qint64 bytes = 1'000;
    for (auto _ : state) {
        bytes += 10'000;
        for (int i = 0; i < 10; ++i)
            registry->reportLive(rows[i].id, bytes, 50'000'000, 1'000'000);
    }
    state.counters["rowChangesPerTick"] = double(changes.count()) / double(state.iterations());
    state.counters["structural"] = double(inserts.count() + layouts.count());
}
BENCHMARK(progressTicks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
