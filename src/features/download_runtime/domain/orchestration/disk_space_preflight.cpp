/*
 * Estimates the bytes a download needs and compares them with the free space of the save folder
 * and, for "ytdlp:" locators, of the temporary folder. The check method drives this: the request's
 * section or chapters become a duration, the duration and the quality become bytes, and a shortage
 * becomes a translated message. What is unknown does not block a download: an estimate of 0 or a
 * free space that could not be read counts as enough.
 */
#include "features/download_runtime/domain/orchestration/disk_space_preflight.h"

#include "core/errors/app_exception.h"
#include "core/services/disk_space/free_space_probe.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/services/download_texts.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {
using std::chrono::milliseconds;

const QString kInsufficientSpaceData = QStringLiteral("insufficient_disk_space");
// This is 256 kbit/s, added for the sound when the chosen format carries only the picture.
constexpr qint64 kVideoOnlyAudioBytesPerSecond = 32000;
constexpr double kLosslessAudioKbps = 1536;

bool isYtdlpLocator(const QString& locator) {
    return locator.startsWith(QStringLiteral("ytdlp:"));
}

milliseconds toMs(std::chrono::microseconds value) {
    return std::chrono::duration_cast<milliseconds>(value);
}

// Keeps a free space that could not be read apart from a real 0 in the log.
QString bytesText(std::optional<qint64> bytes) {
    return bytes ? QString::number(*bytes) : QStringLiteral("null");
}
} // namespace

DiskSpacePreflight::DiskSpacePreflight(std::shared_ptr<const FreeSpaceProbe> freeSpace,
                                       QString temporaryFolder, std::shared_ptr<const DownloadTexts> texts,
                                       RuntimeLog log)
    : m_freeSpace(requiredPort(std::move(freeSpace), "DiskSpacePreflight", "free space probe"))
    , m_temporaryFolder(std::move(temporaryFolder))
    , m_texts(requiredPort(std::move(texts), "DiskSpacePreflight", "download texts"))
    , m_log(std::move(log)) {}

bool DiskSpacePreflight::isPartial(const StartDownloadRequest& request) {
    // A section counts only with both of its ends, and an empty chapter list counts as no choice.
    return (request.sectionStartTime && request.sectionEndTime) ||
           (request.selectedChapterRanges && !request.selectedChapterRanges->isEmpty());
}

std::optional<milliseconds>
DiskSpacePreflight::requestedDurationForDiskEstimate(const StartDownloadRequest& request) {
    // A full section wins over chapters; with neither, the whole length is returned, or none when
    // it is unknown.
    std::optional<milliseconds> total;
    if (request.videoInfo.duration) {
        total = std::chrono::duration_cast<milliseconds>(*request.videoInfo.duration);
    }
    // Holds a bound between 0 and the media's length. A length that is unknown or below 1 ms sets
    // no upper limit.
    const auto clamp = [&total](std::chrono::microseconds bound) {
        milliseconds ms = std::max(toMs(bound), milliseconds(0));
        if (total && total->count() >= 1) {
            ms = std::min(ms, *total);
        }
        return ms;
    };
    if (request.sectionStartTime && request.sectionEndTime) {
        // In a 60 s video, a section from 50 s to 90 s counts as 10 s. One that ends before it
        // starts counts as 0, not as a negative length.
        return std::max(clamp(*request.sectionEndTime) - clamp(*request.sectionStartTime), milliseconds(0));
    }
    if (!request.selectedChapterRanges || request.selectedChapterRanges->isEmpty()) {
        return total;
    }
    std::vector<std::pair<milliseconds, milliseconds>> spans;
    for (const auto& [start, end] : *request.selectedChapterRanges) {
        const auto s = clamp(start);
        const auto e = clamp(end);
        // Reversed and empty ranges are dropped here, and so are ranges past a known end, whose
        // two bounds clamp to the same value.
        if (s < e) {
            spans.emplace_back(s, e);
        }
    }
    // Zero says that chapters were chosen but nothing of them is left, unlike none for an unknown
    // length. It also keeps front() below off an empty vector.
    if (spans.empty()) {
        return milliseconds(0);
    }
    // Sorted by start, overlapping or touching ranges merge in one pass and shared time counts
    // once: 0-10 s, 5-20 s and 30-40 s give 20 + 10 = 30 s.
    std::sort(spans.begin(), spans.end());
    milliseconds sum(0);
    auto [currentStart, currentEnd] = spans.front();
    for (size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first <= currentEnd) {
            currentEnd = std::max(currentEnd, spans[i].second);
        } else {
            sum += currentEnd - currentStart;
            currentStart = spans[i].first;
            currentEnd = spans[i].second;
        }
    }
    return sum + (currentEnd - currentStart);
}

// Takes the larger of two figures, the stated size scaled to the requested part and the bitrate
// times the duration, then adds sound where the format has none. A result of 0 means that no
// estimate was possible.
qint64 DiskSpacePreflight::estimatedMediaBytes(const Quality& quality, std::optional<milliseconds> requested,
                                               bool partial, std::optional<milliseconds> mediaDuration) {
    const qint64 r = requested ? requested->count() : 0;
    const qint64 m = mediaDuration ? mediaDuration->count() : 0;
    qint64 estimate = quality.filesizeBytes.value_or(0);
    if (partial) {
        if (r <= 0) {
            estimate = 0;
        } else if (m > 0) {
            // The share is rounded up: 1 ms out of 3 ms of a 1000-byte file gives (1000 + 2) / 3 =
            // 334. The min keeps the part from exceeding the whole.
            estimate = (estimate * std::min(r, m) + m - 1) / m;
        } else {
            // Without the full length no share can be worked out, so the whole file's size is
            // dropped and only a bitrate can still give a figure.
            estimate = 0;
        }
    }
    std::optional<double> bitrate = quality.tbr;
    // A stated bitrate goes first; the assumed one fills in for these two lossless targets alone.
    if (!bitrate && (quality.encryptedUrl == QStringLiteral("ytdlp:audio:wav") ||
                     quality.encryptedUrl == QStringLiteral("ytdlp:audio:flac"))) {
        bitrate = kLosslessAudioKbps;
    }
    if (r > 0 && bitrate && *bitrate > 0) {
        // Kilobits per second become bytes: 1000 kbit/s over 10000 ms is 125000 bytes a second for
        // 10 s, or 1250000.
        estimate = std::max(estimate, qint64(std::ceil(*bitrate * 1000.0 / 8.0 * double(r) / 1000.0)));
    }
    // Must come before the sound is added, or an unknown size would be reported as the size of the
    // sound alone.
    if (estimate < 1) {
        return 0;
    }
    // A codec that is not stated counts as missing sound too, which errs towards asking for more
    // space.
    const bool videoOnly = !quality.acodec || *quality.acodec == QStringLiteral("none");
    if (quality.mediaType == MediaType::video && isYtdlpLocator(quality.encryptedUrl) && videoOnly && r > 0) {
        // The duration is in milliseconds, so 1500 ms adds 48000 bytes.
        estimate += (r * kVideoOnlyAudioBytesPerSecond + 999) / 1000;
    }
    return estimate;
}

DiskSpacePreflight::Estimate
DiskSpacePreflight::requiredDiskBytesForSelection(const StartDownloadRequest& request) {
    std::optional<milliseconds> media;
    if (request.videoInfo.duration) {
        media = std::chrono::duration_cast<milliseconds>(*request.videoInfo.duration);
    }
    const qint64 bytes = estimatedMediaBytes(request.quality, requestedDurationForDiskEstimate(request),
                                             isPartial(request), media);
    Estimate estimate{bytes, bytes};
    if (bytes > 0 && isYtdlpLocator(request.quality.encryptedUrl)) {
        // The temporary folder is asked for double: 500 MB of media needs 500 MB in the save
        // folder and 1000 MB here. For other locators check does not query that folder.
        estimate.temporaryBytes = 2 * bytes;
    }
    return estimate;
}

// Shortens a path to its volume for the messages: d:\Videos gives D:, \\nas\media\films gives
// \\nas\media, and another path gives its absolute form.
QString DiskSpacePreflight::diskLocationLabel(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):[\\\\/]*"));
    static const QRegularExpression share(QStringLiteral("^([\\\\/]{2}[^\\\\/]+[\\\\/]+[^\\\\/]+)"));
    if (const auto match = drive.match(path); match.hasMatch()) {
        return match.captured(1).toUpper() + QLatin1Char(':');
    }
    if (const auto match = share.match(path); match.hasMatch()) {
        return match.captured(1);
    }
    return QDir(path).absolutePath();
}

std::optional<QString> DiskSpacePreflight::detectCloudSyncFolder(const QString& savePath) {
    // With lower case and forward slashes, one set of names matches both Windows and Unix paths.
    const QString path = savePath.toLower().replace(QLatin1Char('\\'), QLatin1Char('/'));
    struct Rule {
        QStringList needles;
        const char* service;
    };
    // Slashes on both sides make a name match a whole folder name, so /dropbox-old/ does not
    // count. "/onedrive -" stays open at its end because an organisation's name follows there.
    static const std::vector<Rule> rules{
        {{QStringLiteral("/dropbox/")}, "Dropbox"},
        {{QStringLiteral("/onedrive/"), QStringLiteral("/onedrive -")}, "OneDrive"},
        {{QStringLiteral("/google drive/"), QStringLiteral("/my drive/")}, "Google Drive"},
        {{QStringLiteral("/icloud drive/"), QStringLiteral("/mobile documents/")}, "iCloud Drive"},
        {{QStringLiteral("/mega/")}, "MEGA"},
        {{QStringLiteral("/box sync/"), QStringLiteral("/box/")}, "Box"},
    };
    for (const auto& rule : rules) {
        for (const auto& needle : rule.needles) {
            if (path.contains(needle)) {
                return QString::fromLatin1(rule.service);
            }
        }
    }
    return std::nullopt;
}

// The request is held by reference across the waits, so the caller must keep it and this object
// alive until the task ends.
QCoro::Task<Result<std::monostate>> DiskSpacePreflight::check(const StartDownloadRequest& request) const {
    const Estimate estimate = requiredDiskBytesForSelection(request);
    const bool checksTemporary = isYtdlpLocator(request.quality.encryptedUrl);
    // Both queries start before either is awaited.
    auto outputQuery = m_freeSpace->freeBytesAt(request.savePath);
    // Stays empty for other locators; tempFree is then none, and the temporary folder cannot count
    // as short.
    std::optional<QCoro::Task<std::optional<qint64>>> tempQuery;
    if (checksTemporary) {
        tempQuery.emplace(m_freeSpace->freeBytesAt(m_temporaryFolder));
    }
    const std::optional<qint64> outputFree = co_await std::move(outputQuery);
    std::optional<qint64> tempFree;
    if (tempQuery) {
        tempFree = co_await std::move(*tempQuery);
    }

    // A synced folder only brings a warning and does not change the outcome.
    if (const auto service = detectCloudSyncFolder(request.savePath)) {
        log(LogLevel::warning,
            QStringLiteral("⚠️ Download folder is inside ") + *service +
                QStringLiteral(". Downloads are protected via temp dir isolation, but consider "
                               "using a local folder for best performance."));
    }

    // Just enough space passes: with 100 bytes required, 100 free is fine and 99 is short.
    const bool outputShort = outputFree && estimate.outputBytes > 0 && *outputFree < estimate.outputBytes;
    const bool tempShort = tempFree && estimate.temporaryBytes > 0 && *tempFree < estimate.temporaryBytes;
    if (!outputShort && !tempShort) {
        co_return Result<std::monostate>::success({});
    }
    const QString message = failureMessage(outputFree, estimate.outputBytes, outputShort, request.savePath,
                                           tempFree, estimate.temporaryBytes, tempShort);
    // The Vault line leaves out the path and the sizes that the ordinary line writes to the log.
    if (request.isVaultDownload()) {
        log(LogLevel::warning, QStringLiteral("Preflight: not enough disk space for Vault download"));
    } else {
        log(LogLevel::warning,
            QStringLiteral(
                "🛑 Preflight: not enough disk space for download. savePath=%1, outputAvailable=%2 bytes, "
                "outputRequired=%3 bytes, tempPath=%4, tempAvailable=%5 bytes, tempRequired=%6 bytes")
                .arg(request.savePath, bytesText(outputFree), QString::number(estimate.outputBytes),
                     m_temporaryFolder, bytesText(tempFree), QString::number(estimate.temporaryBytes)));
    }
    // The message is translated, while the attached data string stays the same in every language.
    co_return Result<std::monostate>::failure(
        AppException::download(message, std::nullopt, kInsufficientSpaceData.toStdString()));
}

QString DiskSpacePreflight::failureMessage(std::optional<qint64> outputFree, qint64 outputRequired,
                                           bool outputShort, const QString& savePath,
                                           std::optional<qint64> tempFree, qint64 tempRequired,
                                           bool tempShort) const {
    // A folder reported as short has a free space that was read, so the 0 standing in for none
    // does not reach a message.
    const auto fmt = [](std::optional<qint64> bytes) { return FileUtils::formatBytes(bytes.value_or(0), 2); };
    if (outputShort && tempShort) {
        return m_texts->text(QStringLiteral("home.insufficientSpaceBoth"),
                             {{QStringLiteral("saveLocation"), diskLocationLabel(savePath)},
                              {QStringLiteral("saveAvailable"), fmt(outputFree)},
                              {QStringLiteral("saveRequired"), fmt(outputRequired)},
                              {QStringLiteral("tempLocation"), diskLocationLabel(m_temporaryFolder)},
                              {QStringLiteral("tempAvailable"), fmt(tempFree)},
                              {QStringLiteral("tempRequired"), fmt(tempRequired)}});
    }
    if (outputShort) {
        return m_texts->text(QStringLiteral("home.insufficientSpaceDownload"),
                             {{QStringLiteral("location"), diskLocationLabel(savePath)},
                              {QStringLiteral("available"), fmt(outputFree)},
                              {QStringLiteral("required"), fmt(outputRequired)}});
    }
    // The caller comes here only when at least one folder is short, so what remains is the
    // temporary folder alone.
    return m_texts->text(QStringLiteral("home.insufficientSpaceTemporary"),
                         {{QStringLiteral("location"), diskLocationLabel(m_temporaryFolder)},
                          {QStringLiteral("available"), fmt(tempFree)},
                          {QStringLiteral("required"), fmt(tempRequired)}});
}

void DiskSpacePreflight::log(LogLevel level, const QString& line) const {
    if (m_log) {
        m_log(level, line);
    }
}

} // namespace korvel
