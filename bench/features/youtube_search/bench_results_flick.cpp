// Flicking through 50 search results with their thumbnails, served on
// loopback, one flick step at a time, every frame timed on its own
// (support/frame_flick.h). Half the rows show a download: a running one,
// a finished one or a failed one.
// Run it under Xvfb on the X11 platform:
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb bench/bench_features_youtube_search_flick
// The target: no frame over 33 ms ("max_ms").

#include "features/youtube_search/presentation/youtube_result_list_model.h"
#include "support/frame_flick.h"
#include "support/local_http_server.h"
#include "support/loopback_image_cache.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <httplib.h>

Q_IMPORT_QML_PLUGIN(Korvel_YouTubeSearchPlugin)

using namespace korvel;

namespace {

constexpr int resultCount = 50;

// A 480x360 JPEG, the size of a YouTube "hq" still, in one of a few colours.
std::string thumbnail(int shade) {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((shade * 37) % 360, 160, 200));
    QPainter(&image).fillRect(40, 40, 200, 120, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

QList<YouTubeSearchResult> results(const QString& base) {
    QList<YouTubeSearchResult> list;
    for (int i = 0; i < resultCount; ++i) {
        YouTubeSearchResult result;
        result.id = QStringLiteral("vid%1").arg(i, 8, 10, QLatin1Char('0'));
        result.title = QStringLiteral("Clip %1 with a title long enough to take a second line in the sheet").arg(i);
        result.url = QStringLiteral("https://www.youtube.com/watch?v=") + result.id;
        result.channel = QStringLiteral("Channel %1").arg(i % 7);
        result.durationSeconds = 60 + i * 13;
        result.viewCount = 1000 * i;
        result.thumbnail = base + QStringLiteral("/thumb/%1.jpg").arg(i);
        list << result;
    }
    return list;
}

QList<DownloadEntity> downloads(const QList<YouTubeSearchResult>& shown) {
    const DownloadStatus statuses[] = {DownloadStatus::downloading, DownloadStatus::completed, DownloadStatus::failed};
    QList<DownloadEntity> list;
    for (int i = 0; i < shown.size(); i += 2) {
        DownloadEntity download;
        download.id = i + 1;
        download.url = shown.at(i).url;
        download.status = statuses[(i / 2) % 3];
        download.filename = QStringLiteral("clip.mp4");
        download.qualityLabel = QStringLiteral("1080p");
        download.totalBytes = 50'000'000;
        download.downloadedBytes = 20'000'000;
        list << download;
    }
    return list;
}

void flickResults(benchmark::State& state) {
    test::LocalHttpServer server;
    std::vector<std::string> stills;
    for (int shade = 0; shade < 5; ++shade)
        stills.push_back(thumbnail(shade));
    server.server().Get(R"(/thumb/(\d+)\.jpg)", [&stills](const httplib::Request& request, httplib::Response& response) {
        response.set_content(stills.at(std::stoul(request.matches[1].str()) % stills.size()), "image/jpeg");
    });
    server.start();
    QTemporaryDir cacheFolder;
    const test::LoopbackImageCache images(cacheFolder.path());

    YouTubeResultListModel model([](const YouTubeSearchResult&) { return QStringLiteral("1.2K views · 3 days ago"); });
    model.setResults(results(server.baseUrl()));
    model.setDownloads(downloads(model.results()));

    QQmlEngine::setObjectOwnership(&model, QQmlEngine::CppOwnership);
    QQuickView view;
    if (bench::flickAndTimeFrames(state, view, QUrl(QStringLiteral("qrc:/bench_results_flick/ResultsFlickHost.qml")),
                                  {{QStringLiteral("results"), QVariant::fromValue<QObject*>(&model)}}))
        state.counters["rows"] = model.rowCount();
}

} // namespace

BENCHMARK(flickResults)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);
