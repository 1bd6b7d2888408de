/*
 * Keeps a row for a link whose extraction failed and fills in its title, thumbnail and uploader.
 * record gathers what is already known, stores a download in failed state and tells the start
 * reports and, for the matching request, the extraction notifier. backfill fetches previews, one
 * at a time, for such rows that lack a usable title or thumbnail, and enrichFromPreview writes the
 * gaps. The two halves meet in the .url file name that record gives and isFailedExtraction looks
 * for.
 */
#include "features/url_intake/presentation/extraction_failure_rows.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/url/platform_detector.h"
#include "core/utils/url/uri.h"
#include "core/utils/url/url_normalizer.h"
#include "features/settings/domain/download_base_folder.h"
#include "features/ytdlp/domain/download_error_classifier.h"


namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Missing, empty and whitespace-only text all become nullopt, so callers can move on to their next
// source with one test.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

// The name of a failure row: the last meaningful piece of its URL, so the
// row reads as the link the user gave, with the ".url" mark of a failed extraction.
QString failureRowFilename(const QString& url) {
    // A path of /a/b/clip on host h gives "h clip.url", and an empty path gives "h.url". A link
    // that cannot be parsed is used whole.
    const auto uri = Uri::tryParse(url);
    QString stem;
    if (uri) {
        QStringList segments = uri->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        stem = segments.isEmpty() ? uri->host() : uri->host() + u" "_s + segments.last();
    }
    // The cut to 120 characters comes before the suffix is added, so the .url mark survives on
    // long links and the name has at most 124.
    stem = FileUtils::sanitizeFilename(stem.isEmpty() ? url : stem).left(120);
    return (stem.isEmpty() ? u"download"_s : stem) + u".url"_s;
}

// Both tests are needed: the status alone would include ordinary downloads that failed.
bool isFailedExtraction(const DownloadEntity& row) {
    return row.status == DownloadStatus::failed && row.filename.toLower().endsWith(".url"_L1);
}

} // namespace

std::optional<QString> uploaderOf(const VideoInfo& info) {
    if (info.uploader) {
        return info.uploader;
    }
    return info.author ? std::optional<QString>(info.author->username) : std::nullopt;
}

ExtractionFailureRows::ExtractionFailureRows(std::shared_ptr<HomeDownloadRoad> road, RoadPorts ports,
                                             std::shared_ptr<ExtractionNotifier> extraction,
                                             StartReports& starts, Lifetime flow, QObject* parent)
    : QObject(parent)
    , m_road(std::move(road))
    , m_ports(std::move(ports))
    , m_extraction(std::move(extraction))
    , m_starts(starts)
    , m_flow(std::move(flow)) {}

void ExtractionFailureRows::log(LogLevel level, const QString& line) const {
    m_ports.reports->log(level, line);
}

std::optional<QString> ExtractionFailureRows::usableMetadataTitle(const std::optional<QString>& title,
                                                                  const QString& url) {
    const QString trimmed = title.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const auto uri = Uri::tryParse(url.trimmed());
    // Without a host there is nothing to compare with, so the title stands.
    if (!uri || uri->host().isEmpty()) {
        return trimmed;
    }
    const auto withoutWww = [](QString text) { return text.startsWith("www."_L1) ? text.mid(4) : text; };
    const QString host = withoutWww(uri->host().toLower());
    const QString lowered = withoutWww(trimmed.toLower());
    QString videoId;
    for (const auto& [key, value] : uri->queryParameters()) {
        if (key == "v"_L1) {
            videoId = value.toLower();
        }
    }
    if (lowered == host || lowered == host + u"/watch?v="_s + videoId) {
        return std::nullopt;
    }
    return trimmed;
}

QCoro::Task<std::optional<DownloadEntity>> ExtractionFailureRows::record(QString requestUrl,
                                                                         QString errorText) {
    const Lifetime life(this);
    const std::optional<VideoInfo> cached = m_ports.extraction->cached(requestUrl);
    std::optional<VideoPreview> preview = m_ports.previews->radar();
    // The radar's preview may belong to another link, and then only the cached extraction is used.
    // Each field falls back from preview to cache on its own, so a row can take its title from one
    // and its thumbnail from the other.
    if (preview && !UrlNormalizer::same(preview->rawUrl, requestUrl)) {
        preview.reset();
    }
    std::optional<QString> title = preview ? nonBlank(preview->title) : std::nullopt;
    if (!title && cached) {
        title = usableMetadataTitle(cached->title, requestUrl);
    }
    std::optional<QString> thumbnail = preview ? nonBlank(preview->thumbnailUrl) : std::nullopt;
    if (!thumbnail && cached) {
        thumbnail = nonBlank(cached->thumbnail);
    }
    std::optional<QString> uploader = preview ? nonBlank(preview->uploader) : std::nullopt;
    if (!uploader && cached) {
        uploader = nonBlank(uploaderOf(*cached));
    }
    std::optional<DownloadEntity> row;
    NewDownload failed;
    failed.url = requestUrl;
    failed.sourceUrl = requestUrl;
    failed.filename = failureRowFilename(requestUrl);
    failed.savePath = downloadBaseFolder(m_ports.settings->settings(), m_ports.environment->paths());
    failed.platform = name(PlatformDetector::detectPlatform(requestUrl));
    failed.downloadMethod = u"ytdlp"_s;
    failed.title = title;
    failed.thumbnail = thumbnail;
    failed.uploader = uploader;
    failed.initialStatus = DownloadStatus::failed;
    failed.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorClassifier::classifyMessage(errorText),
                                                              errorText);
    auto creating = m_ports.rows->create(std::move(failed));
    const Result<DownloadEntity> created = co_await std::move(creating);
    if (created.isSuccess()) {
        row = created.dataOrThrow();
    }
    // The row is already stored by now, so it is returned even when this object is gone and can
    // report nothing.
    if (!life) {
        co_return row;
    }
    if (row) {
        m_starts.report(HomeStartEvent::failureRecorded);
    } else {
        log(LogLevel::warning, u"Failed to record the extraction failure of "_s + requestUrl);
    }
    // Only the request of the extraction state hands off to its failure row;
    // a batch item's failure leaves a running single request alone.
    if (life && UrlNormalizer::same(m_extraction->state().requestUrl, requestUrl)) {
        // A row that could not be created is passed as a null id, so the notifier hears of the
        // failure in that case too.
        m_extraction->completeRecordedFailure(row ? std::optional<qint64>(row->id) : std::nullopt,
                                              m_road->currentRows());
    }
    co_return row;
}

QCoro::Task<> ExtractionFailureRows::backfill(DownloadRecords rows) {
    const Lifetime life(this);
    for (const DownloadEntity& row : rows) {
        // Checked on each pass, since the object or the home flows may have ended during the
        // previous fetch.
        if (!life || !m_flow) {
            co_return;
        }
        if (!isFailedExtraction(row)) {
            continue;
        }
        // A missing uploader alone is no reason to fetch.
        if (usableMetadataTitle(row.title, row.browserUrl()) && nonBlank(row.thumbnail)) {
            continue;
        }
        if (m_backfilledIds.contains(row.id)) {
            continue;
        }
        // Marked before the fetch, so an overlapping call skips this row, and a failed fetch is
        // not tried again while this object lives.
        m_backfilledIds.insert(row.id);
        const QString url = nonBlank(row.sourceUrl).value_or(row.url.trimmed());
        // The exception of a failed fetch arrives as a value, so it is logged and the loop goes on
        // to the next row.
        auto fetching = caught(m_ports.previews->fetch(url));
        const Caught<std::optional<VideoPreview>> preview = co_await std::move(fetching);
        if (!life) {
            co_return;
        }
        if (preview.isFailure()) {
            log(LogLevel::debug,
                u"Failed to backfill extraction metadata for "_s + url + u": "_s + errorText(preview.exceptionOrNull()));
        } else if (preview.dataOrThrow() && preview.dataOrThrow()->hasFetchedMetadata) {
            enrichFromPreview(*preview.dataOrThrow());
        }
    }
}

// Reads the rows afresh, as they may have changed during the fetch, and covers every
// failed-extraction row with the same link, not just the one that prompted it.
void ExtractionFailureRows::enrichFromPreview(const VideoPreview& preview) {
    for (const DownloadEntity& row : m_road->currentRows()) {
        if (!isFailedExtraction(row) || !UrlNormalizer::same(row.browserUrl(), preview.rawUrl)) {
            continue;
        }
        // Only what the row lacks is filled in.
        const auto missing = [](const std::optional<QString>& current, const std::optional<QString>& offered) {
            return nonBlank(current) ? std::nullopt : nonBlank(offered);
        };
        // A title that only repeats the address counts as missing here and gives way to the
        // preview's.
        const auto title = usableMetadataTitle(row.title, row.browserUrl()) ? std::nullopt : nonBlank(preview.title);
        // Detached, so the loop does not wait for one row's write before it turns to the next.
        detach(m_ports.rows->enrichMetadata(row.id, title, missing(row.thumbnail, preview.thumbnailUrl),
                                            missing(row.uploader, preview.uploader)),
               this);
    }
}

} // namespace korvel
