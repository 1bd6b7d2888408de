/*
 * Decides from the conversion_jobs table, the player's current file and a download's stored plan
 * whether a library file may change its place, and refuses by throwing a validation error. Jobs
 * are tied to a file by isLinked, which rests on samePath, so two spellings of one path meet in
 * the same canonical form. A batch shares one LibraryMoveChecks and its single reading of the
 * jobs. After a move, the rewrite reads the table again and changes only jobs that have ended.
 */
#include "features/library/data/library_file_usage_policy.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/errors/app_exception.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/extraction/domain/extraction/gallery_download_plan.h"
#include "features/library/domain/library_path_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace korvel {

namespace {

const QString kJobsTable = QStringLiteral("conversion_jobs");

// A status outside these three, blank or unknown included, counts as active and so blocks a move.
bool isInactive(const TableRow& job)
{
    const QString status = job.text(QStringLiteral("status"));
    return status == QLatin1String("completed") || status == QLatin1String("failed") ||
           status == QLatin1String("cancelled");
}

QString comparable(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.startsWith(QLatin1String("file://"))) {
        const QUrl url(trimmed);
        return url.isValid() && url.isLocalFile() ? LibraryPathPolicy::canonical(url.toLocalFile()) : QString();
    }
    return trimmed.isEmpty() ? QString() : LibraryPathPolicy::canonical(trimmed);
}

bool isLinked(const TableRow& job, std::optional<qint64> downloadId, const QString& file)
{
    // The downloadId test comes first because two empty optionals compare equal: without it, a
    // file with no download would match every job that has none.
    const bool byDownload = downloadId && job.optInteger(QStringLiteral("download_id")) == downloadId;
    return byDownload || LibraryFileUsagePolicy::samePath(job.text(QStringLiteral("input_path")), file) ||
           LibraryFileUsagePolicy::samePath(job.text(QStringLiteral("output_path")), file);
}

std::vector<TableRow> linkedJobs(DatabaseSession& s, std::optional<qint64> downloadId, const QString& file)
{
    std::vector<TableRow> out;
    for (TableRow& job : s.rows(kJobsTable))
        if (isLinked(job, downloadId, file))
            out.push_back(std::move(job));
    return out;
}

} // namespace

// Only jobs still to finish are kept, as they stood at this reading. A job recorded later is not
// seen, so the object must not outlive the database job it was made in.
LibraryMoveChecks::LibraryMoveChecks(DatabaseSession& s, PlaybackFileUseNow playback)
    : m_playback(std::move(playback))
{
    for (TableRow& job : s.rows(kJobsTable))
        if (!isInactive(job))
            m_activeJobs.push_back(std::move(job));
}

// Defined here because the header only declares TableRow, and destroying the vector needs the
// whole type.
LibraryMoveChecks::~LibraryMoveChecks() = default;

void LibraryMoveChecks::ensureAllowed(std::optional<qint64> downloadId, const QString& file) const
{
    // The player is matched by download id as decimal text (42 against "42") or by path, so either
    // one is enough to refuse.
    if ((downloadId && m_playback.mediaKey == QString::number(*downloadId)) ||
        (m_playback.filePath && LibraryFileUsagePolicy::samePath(*m_playback.filePath, file)))
        throw AppException::validation(QStringLiteral("Move unavailable while this file is open in the player"));
    for (const TableRow& job : m_activeJobs)
        if (isLinked(job, downloadId, file))
            throw AppException::validation(
                QStringLiteral("Move unavailable while a linked Conversion job is queued, active, or paused"));
}

// A download whose other files (subtitles, chapters, extra outputs) the
// library does not know cannot move without leaving them behind.
void LibraryFileUsagePolicy::ensureSingleOutput(const std::optional<QString>& plan, const QString& method)
{
    if (GalleryDownloadPlan::tryFromJsonString(plan))
        return;
    if (const std::optional<RetryDownloadPlan> retry = RetryDownloadPlan::tryFromJsonString(plan)) {
        // Subtitles embedded in the media file add no file of their own, and one selected chapter
        // range still gives one output; two ranges are refused. Custom postprocessor arguments are
        // refused whatever they say, since their outputs are not examined here.
        const bool sidecars = (retry->subtitlesEnabled && !retry->embedSubtitles) || retry->splitChapters ||
                              (retry->selectedChapterRanges && retry->selectedChapterRanges->size() > 1) ||
                              !retry->customPostprocessorArgs.trimmed().isEmpty();
        if (sidecars)
            throw AppException::validation(
                QStringLiteral("Move unavailable because this download may own sidecar or multiple output files"));
        return;
    }
    // Reached only when neither plan could be read, which leaves the download method as the sole
    // evidence of a single output.
    if (method != DownloadMethod::direct && method != DownloadMethod::directPostOnce && method != QLatin1String("api"))
        throw AppException::validation(
            QStringLiteral("Move unavailable because this older download has no output manifest"));
}

bool LibraryFileUsagePolicy::samePath(const QString& a, const QString& b)
{
    // The empty check keeps two blank or unusable paths from counting as the same file.
    const QString left = comparable(a);
    return !left.isEmpty() && left == comparable(b);
}

void LibraryFileUsagePolicy::ensurePathMoveAllowed(DatabaseSession& s, const QString& file,
                                                   const PlaybackFileUseNow& playback)
{
    LibraryMoveChecks(s, playback).ensureAllowed(std::nullopt, file);
}

bool LibraryFileUsagePolicy::anyConversionJob(DatabaseSession& s)
{
    return !s.rows(kJobsTable, QStringLiteral("LIMIT 1")).empty();
}

void LibraryFileUsagePolicy::rewriteInactiveConversionInputs(DatabaseSession& s, std::optional<qint64> downloadId,
                                                             const QString& newPath, const QString& oldPath)
{
    for (const TableRow& job : linkedJobs(s, downloadId, oldPath)) {
        // linkedJobs also returns jobs tied by download id or by output path alone. Those keep
        // their input, because only a job that read the old file has an input to follow.
        if (!isInactive(job) || !samePath(job.text(QStringLiteral("input_path")), oldPath))
            continue;
        Companion change(AppSchema::table(kJobsTable));
        change.set(QStringLiteral("input_path"), newPath)
            .set(QStringLiteral("input_filename"), QFileInfo(newPath).fileName());
        s.update(change, QStringLiteral("id = ?1"), {job.text(QStringLiteral("id"))});
    }
}

} // namespace korvel
