/*
 * Answers questions about one download record from its stored fields alone: which actions its
 * status and method allow, and how its progress, duration, title, file name and chapters read.
 * Nothing here changes the record, so each answer reflects the fields at the time of the call.
 * Fields that hold JSON are parsed on demand, and the checks and the chapter list treat content of
 * the wrong shape as a plain "no" or an empty list. Printing and hashing walk the fields by hand,
 * so a new field has to be added to both.
 */
#include "features/download_model/domain/entities/download_entity.h"

#include "core/utils/json.h"
#include "features/download_model/domain/entities/execution_plan_json.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/status_families.h"
#include "core/utils/hash_combine.h"
#include "core/utils/json_fields.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace korvel {
namespace {
const QString kYoutubeShortHost = QStringLiteral("youtu.be");
const QString kYoutubeDomain = QStringLiteral("youtube.com");

// Prints an absent value as null and an Instant as its raw tick count since the epoch. The
// overloads below bring the compact optional types to the same form.
template <class T>
QString fieldText(const std::optional<T>& value)
{
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, Instant>)
        return QString::number(value->time_since_epoch().count());
    else
        return QString::number(*value);
}

QString fieldText(const OptionalInteger& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString fieldText(const OptionalInstant& value)
{
    return fieldText(std::optional<Instant>(value));
}

QString fieldText(const OptionalText& value)
{
    return value ? *value : QStringLiteral("null");
}
} // namespace

QString DownloadEntity::toString() const
{
    const QString b[] = {QStringLiteral("false"), QStringLiteral("true")};
    // Names are paired with values by hand, so a field left out here is simply absent from the
    // text. The order is that of this table, which differs in places from the declaration order.
    const std::pair<const char*, QString> fields[] = {
        {"id", QString::number(id)},
        {"url", url},
        {"filename", filename},
        {"savePath", savePath},
        {"status", QStringLiteral("DownloadStatus.") + korvel::toString(status)},
        {"totalBytes", QString::number(totalBytes)},
        {"downloadedBytes", QString::number(downloadedBytes)},
        {"speed", QString::number(speed)},
        {"thumbnail", fieldText(thumbnail)},
        {"localThumbnailPath", fieldText(localThumbnailPath)},
        {"platform", platform},
        {"createdAt", QString::number(createdAt.time_since_epoch().count())},
        {"updatedAt", QString::number(updatedAt.time_since_epoch().count())},
        {"errorMessage", fieldText(errorMessage)},
        {"retryCount", QString::number(retryCount)},
        {"title", fieldText(title)},
        {"description", fieldText(description)},
        {"uploader", fieldText(uploader)},
        {"duration", fieldText(duration)},
        {"viewCount", fieldText(viewCount)},
        {"uploadDate", fieldText(uploadDate)},
        {"downloadMethod", downloadMethod},
        {"qualityLabel", fieldText(qualityLabel)},
        {"chaptersJson", fieldText(chaptersJson)},
        {"userNote", userNote},
        {"isWatched", b[isWatched]},
        {"scheduledAt", fieldText(scheduledAt)},
        {"queuePosition", fieldText(queuePosition)},
        {"sourceUrl", sourceUrl},
        {"priority", QString::number(priority)},
        {"recurrenceRuleJson", fieldText(recurrenceRuleJson)},
        {"tempDirPath", fieldText(tempDirPath)},
        {"playlistId", fieldText(playlistId)},
        {"playlistTitle", fieldText(playlistTitle)},
        {"playlistIndex", fieldText(playlistIndex)},
        {"sectionStartMs", fieldText(sectionStartMs)},
        {"sectionEndMs", fieldText(sectionEndMs)},
        {"browserIntentId", fieldText(browserIntentId)},
        {"executionPlanJson", fieldText(executionPlanJson)},
        {"sourceKind", fieldText(sourceKind)},
        {"sourceId", fieldText(sourceId)},
        {"sourceSelectionId", fieldText(sourceSelectionId)},
        {"sourceCollectionUrl", fieldText(sourceCollectionUrl)},
    };
    QStringList parts;
    for (const auto& [name, value] : fields)
        parts << QLatin1String(name) + QStringLiteral(": ") + value;
    return QStringLiteral("DownloadEntity(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool DownloadEntity::isOneShotBrowserPost() const
{
    return downloadMethod == DownloadMethod::ytdlpPostOnce || downloadMethod == DownloadMethod::directPostOnce;
}

bool DownloadEntity::isYtdlpDownload() const
{
    return downloadMethod == DownloadMethod::ytdlp || downloadMethod == DownloadMethod::ytdlpPostOnce;
}

bool DownloadEntity::isGalleryDlDownload() const { return downloadMethod == DownloadMethod::galleryDl; }

bool DownloadEntity::isActive() const
{
    return status != DownloadStatus::queued && DownloadStatusX::isActive(status);
}

// A one-shot post can't be paused, which fits canResume: it never accepts a paused one-shot
// download.
bool DownloadEntity::canPause() const { return status == DownloadStatus::downloading && !isOneShotBrowserPost(); }

// The one-shot methods are settled before the general rule. ytdlpPostOnce can never resume, and
// directPostOnce only while still pending, so a failed one stays failed; other methods may also go
// on from paused or failed.
bool DownloadEntity::canResume() const
{
    if (downloadMethod == DownloadMethod::ytdlpPostOnce)
        return false;
    if (downloadMethod == DownloadMethod::directPostOnce)
        return status == DownloadStatus::pending;
    return status == DownloadStatus::paused || status == DownloadStatus::failed || status == DownloadStatus::pending;
}

bool DownloadEntity::canCancel() const
{
    return status != DownloadStatus::completed && status != DownloadStatus::failed
        && status != DownloadStatus::cancelled;
}

// Cancelled downloads can be retried although canResume refuses them, while a failed one passes
// both checks unless it is a one-shot post.
bool DownloadEntity::canRetry() const
{
    return !isOneShotBrowserPost()
        && (status == DownloadStatus::failed || status == DownloadStatus::waitingForNetwork
            || status == DownloadStatus::cancelled);
}

bool DownloadEntity::canDelete() const
{
    return !DownloadStatusFamily::isUnderway(status);
}

// Two sources decide whether this is a live recording: the execution plan if it says so, else a
// guess from the address and the unknown size. The method and status checks come first, so the
// plan is parsed only for downloads that could qualify.
bool DownloadEntity::canStopAndSaveLiveRecording() const
{
    if (!isYtdlpDownload())
        return false;
    if (status != DownloadStatus::downloading && status != DownloadStatus::paused && status != DownloadStatus::failed
        && status != DownloadStatus::waitingForNetwork)
        return false;
    const auto parsed = parsedExecutionPlan(executionPlanJson);
    const Json& plan = *parsed;
    if (plan.is_object()) {
        // Once the key exists its value is final: false, or anything that is not a boolean,
        // answers no without trying the guess below.
        if (const auto it = plan.find("isLiveStream"); it != plan.end())
            return it->is_boolean() && it->get<bool>();
    }
    const QString host = QUrl(url).host().toLower();
    // The dot put before the domain admits subdomains such as music.youtube.com but not a host
    // like notyoutube.com.
    const bool youtube = host == kYoutubeShortHost || host == kYoutubeDomain
        || host.endsWith(QLatin1Char('.') + kYoutubeDomain);
    // A total of zero or less means the size isn't known, which stands in for "live" when the plan
    // is silent.
    return youtube && totalBytes <= 0;
}

// True only for a failed gallery download whose plan is of kind gallerydl, version 1, expects more
// than one item and names the wanted items in a well-formed range. With 6 expected items,
// "browser-items:2,5" passes.
bool DownloadEntity::isPartialBrowserGalleryRetry() const
{
    if (status != DownloadStatus::failed || downloadMethod != DownloadMethod::galleryDl)
        return false;
    const auto parsed = parsedExecutionPlan(executionPlanJson);
    const Json& plan = *parsed;
    if (!plan.is_object())
        return false;
    try {
        const auto expected = JsonFields::optionalInteger(plan, "expectedItemCount");
        const auto range = JsonFields::optionalText(plan, "range");
        const auto kind = plan.find("kind");
        const auto version = plan.find("version");
        if (kind == plan.end() || !kind->is_string() || kind->get<std::string>() != "gallerydl")
            return false;
        if (version == plan.end() || JsonFields::integerValue(*version) != 1)
            return false;
        if (!expected || *expected <= 1 || !range)
            return false;
        // \z matches only at the very end, whereas $ would also accept a trailing line break.
        static const QRegularExpression pattern(QStringLiteral("^browser-items:\\d+(?:,\\d+)*\\z"));
        if (!pattern.match(*range).hasMatch())
            return false;
        // Starting from 0 and demanding growth rejects item 0, duplicates and wrong order in one
        // test: "2,2" and "5,2" both fail at the second number. A number too large for 64 bits
        // fails through ok.
        qint64 previous = 0;
        int count = 0;
        // 14 is the length of the "browser-items:" prefix, which the pattern has already
        // confirmed.
        for (const QString& piece : range->mid(14).split(QLatin1Char(','))) {
            bool ok = false;
            const qint64 n = piece.toLongLong(&ok);
            if (!ok || n <= previous || n > *expected)
                return false;
            previous = n;
            ++count;
        }
        return count > 0;
    } catch (const std::exception&) {
        // A field reader that throws on an unexpected value makes the plan count as no partial
        // retry, so callers need not catch it.
        return false;
    }
}

double DownloadEntity::progress() const
{
    if (totalBytes <= 0)
        return 0.0;
    // Both counts become doubles first, as integer division would give 0 until the end. The clamp
    // keeps 120 of 100 bytes at 1.0.
    return std::clamp(static_cast<double>(downloadedBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

QString DownloadEntity::formattedDuration() const
{
    // An unknown, zero or negative duration gives an empty text. Otherwise hours appear only when
    // needed: 65 gives 1:05 and 3725 gives 1:02:05.
    if (!duration || *duration <= 0)
        return {};
    const qint64 h = *duration / 3600;
    const qint64 m = (*duration % 3600) / 60;
    const qint64 s = *duration % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

// All or nothing: one element that is not an object, or whose fields can't be read, discards the
// chapters already collected. A missing title or time only falls back to an empty text or 0.0.
QList<ChapterInfo> DownloadEntity::chapters() const
{
    if (!chaptersJson || chaptersJson->isEmpty())
        return {};
    const Json json = parseJsonLenient(chaptersJson->toUtf8());
    if (!json.is_array())
        return {};
    QList<ChapterInfo> result;
    try {
        for (const Json& element : json) {
            JsonFields::requireObject(element);
            result.append({JsonFields::optionalText(element, "title").value_or(QString()),
                           JsonFields::optionalNumber(element, "startTime").value_or(0.0),
                           JsonFields::optionalNumber(element, "endTime").value_or(0.0)});
        }
    } catch (const std::exception&) {
        return {};
    }
    return result;
}

std::optional<RecurrenceRule> DownloadEntity::recurrenceRule() const
{
    if (!recurrenceRuleJson || recurrenceRuleJson->isEmpty())
        return std::nullopt;
    // Unlike in chapters(), nothing is caught here, so an exception from the parser would reach
    // the caller.
    return RecurrenceRule::fromJson(*recurrenceRuleJson);
}

std::optional<QString> DownloadEntity::preferredThumbnail() const
{
    // The local file is tried before the remote thumbnail, and a path of only blanks counts as
    // missing.
    for (const auto* candidate : {&localThumbnailPath, &thumbnail}) {
        const QString trimmed = candidate->value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

QString DownloadEntity::browserUrl() const
{
    const QString source = sourceUrl.trimmed();
    return source.isEmpty() ? url.trimmed() : source;
}

QString DownloadEntity::displayTitle() const { return title ? *title : filenameWithoutExtension(); }

QString DownloadEntity::fileExtension() const
{
    // Only the part after the last dot counts: "clip.tar.GZ" gives ".gz". A name without a dot
    // gives an empty text.
    const QStringList pieces = filename.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return {};
    return QLatin1Char('.') + pieces.last().toLower();
}

QString DownloadEntity::filenameWithoutExtension() const
{
    const QStringList pieces = filename.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return filename;
    // Joining the other pieces restores the inner dots, so "clip.tar.gz" becomes "clip.tar". A
    // name with just a leading dot, such as ".nfo", leaves nothing.
    return pieces.mid(0, pieces.size() - 1).join(QLatin1Char('.'));
}

std::optional<QString> DownloadEntity::errorDetail() const
{
    return DownloadErrorCodeX::detailFromStoredMessage(errorMessage);
}

// Covers the same fields as the defaulted equality. Leaving one out would still keep equal records
// at equal hashes but cause more collisions; adding something equality ignores would break hashed
// containers.
size_t qHash(const DownloadEntity& e, size_t seed)
{
    const auto instant = [](const Instant& i) { return qint64(i.time_since_epoch().count()); };
    hashCombine(seed, e.id);
    hashCombine(seed, e.url);
    hashCombine(seed, e.filename);
    hashCombine(seed, e.savePath);
    hashCombine(seed, static_cast<int>(e.status));
    hashCombine(seed, e.totalBytes);
    hashCombine(seed, e.downloadedBytes);
    hashCombine(seed, e.speed);
    hashCombine(seed, e.thumbnail);
    hashCombine(seed, e.localThumbnailPath);
    hashCombine(seed, e.platform);
    hashCombine(seed, instant(e.createdAt));
    hashCombine(seed, instant(e.updatedAt));
    hashCombine(seed, e.errorMessage);
    hashCombine(seed, e.retryCount);
    hashCombine(seed, e.title);
    hashCombine(seed, e.description);
    hashCombine(seed, e.uploader);
    hashCombine(seed, e.duration);
    hashCombine(seed, e.viewCount);
    hashCombine(seed, e.uploadDate);
    hashCombine(seed, e.downloadMethod);
    hashCombine(seed, e.qualityLabel);
    hashCombine(seed, e.chaptersJson);
    hashCombine(seed, e.userNote);
    hashCombine(seed, e.isWatched);
    // Turned into an optional tick count, so that an unset time stays distinct from a set one.
    hashCombine(seed, e.scheduledAt ? std::optional<qint64>(instant(*e.scheduledAt)) : std::nullopt);
    hashCombine(seed, e.queuePosition);
    hashCombine(seed, e.sourceUrl);
    hashCombine(seed, e.priority);
    hashCombine(seed, e.recurrenceRuleJson);
    hashCombine(seed, e.tempDirPath);
    hashCombine(seed, e.playlistId);
    hashCombine(seed, e.playlistTitle);
    hashCombine(seed, e.playlistIndex);
    hashCombine(seed, e.sectionStartMs);
    hashCombine(seed, e.sectionEndMs);
    hashCombine(seed, e.browserIntentId);
    hashCombine(seed, e.executionPlanJson);
    hashCombine(seed, e.sourceKind);
    hashCombine(seed, e.sourceId);
    hashCombine(seed, e.sourceSelectionId);
    hashCombine(seed, e.sourceCollectionUrl);
    return seed;
}

} // namespace korvel
