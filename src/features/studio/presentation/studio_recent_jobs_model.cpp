/*
 * Presents the newest studio jobs as a flat list for QML and offers the actions on a row. Each
 * change signal of the queue leads to refresh, which rebuilds the wanted rows from the queue and
 * compares them with m_shown, the copy that the model's data is served from. Actions take a job id
 * rather than a row, so they still reach the right job after the rows have moved. Playing and
 * copying report their outcome to the user through the toast signal.
 */
#include "features/studio/presentation/studio_recent_jobs_model.h"

#include "features/studio/domain/studio_library.h"

#include "core/l10n/app_localizations.h"
#include "features/studio/domain/studio_text.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/files/file_utils.h"
#include "core/utils/required_port.h"
#include "features/studio/domain/studio_ports.h"
#include "features/conversion/domain/conversion_failure.h"
#include "features/conversion/domain/conversion_job_labels.h"
#include "features/conversion/domain/conversion_playback_adapter.h"
#include "features/playback_state/domain/player_screens.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <algorithm>

namespace korvel {

StudioRecentJobsModel::StudioRecentJobsModel(Services services, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(std::move(services)) {
    // The ports are checked before anything uses them: the connect and the first refresh below
    // already dereference the queue.
    requiredPort(m_services.queue, "StudioRecentJobsModel", "StudioJobs");
    requiredPort(m_services.players, "StudioRecentJobsModel", "PlayerScreens");
    requiredPort(m_services.clipboard, "StudioRecentJobsModel", "ClipboardService");
    requiredPort(m_services.clock, "StudioRecentJobsModel", "Clock");
    connect(m_services.queue.get(), &StudioJobs::changed, this, &StudioRecentJobsModel::refresh);
    refresh();
}

StudioRecentJobsModel::~StudioRecentJobsModel() = default;

// Counts the queue's jobs, including dismissed ones and those beyond the limit, so it can exceed
// the row count.
int StudioRecentJobsModel::totalJobs() const { return int(m_services.queue->jobs().size()); }

QString StudioRecentJobsModel::fixedFontFamily() const {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void StudioRecentJobsModel::refresh() {
    QList<ConversionJob> jobs = m_services.queue->jobs();
    // Newest first; the stable sort keeps jobs created at the same moment in queue order, so they
    // do not swap places between refreshes.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const ConversionJob& a, const ConversionJob& b) { return a.createdAt > b.createdAt; });
    // Hidden jobs go before the cut to kLimit, so that an older job moves up into the place of a
    // dismissed one.
    jobs.removeIf([this](const ConversionJob& job) { return m_hidden.contains(job.id); });
    if (jobs.size() > kLimit)
        jobs.resize(kLimit);
    // The same ids in the same order mean that only contents can differ. Such rows are updated in
    // place, which spares the view from rebuilding its delegates at every progress step; a job
    // added, removed or moved resets the whole model.
    const bool sameRows = jobs.size() == m_shown.size() &&
                          std::equal(jobs.begin(), jobs.end(), m_shown.begin(),
                                     [](const ConversionJob& a, const ConversionJob& b) { return a.id == b.id; });
    if (sameRows) {
        for (int row = 0; row < jobs.size(); ++row) {
            const ConversionJob& before = m_shown[row];
            const ConversionJob& now = jobs[row];
            // A row judged alike keeps its earlier copy. Whatever data() shows must therefore be
            // compared in shownAlike, or the row goes stale.
            if (!StudioLibrary::shownAlike(before, now)) {
                m_shown[row] = now;
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    } else {
        beginResetModel();
        m_shown = jobs;
        endResetModel();
    }
    // Sent after every refresh, even if the rows stayed the same, because the total can change
    // through jobs that are not shown.
    Q_EMIT totalJobsChanged();
}

// A valid parent is a row, and rows of a flat list have no children.
int StudioRecentJobsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QHash<int, QByteArray> StudioRecentJobsModel::roleNames() const {
    return {{IdRole, "jobId"},         {NameRole, "name"},     {StatusRole, "status"},  {StatusLineRole, "statusLine"},
            {ProgressRole, "progress"}, {ActiveRole, "active"}, {CanPlayRole, "canPlay"}};
}

// The stored error text is sorted into a translatable message: classification yields a key and
// named values, which are copied into the form that the translation call takes.
QString StudioRecentJobsModel::failureReason(const std::optional<QString>& error) {
    const ConversionFailure failure = ConversionFailure::classify(error);
    AppLocalizations::NamedArgs named;
    for (const auto& [name, value] : failure.args)
        named.append({name, value});
    return AppLocalizations::tr(failure.key, {}, named);
}

QString StudioRecentJobsModel::statusLine(const ConversionJob& job) {
    switch (job.status) {
    case ConversionStatus::queued:
    case ConversionStatus::probing:
    case ConversionStatus::converting: {
        // Speed and time left are optional. Joining a list puts separators only between the parts
        // present, so a job with neither shows its first part alone.
        QStringList parts;
        if (job.status == ConversionStatus::queued)
            parts << StudioText::tr(QStringLiteral("conversionStatus.queued"));
        else if (job.status == ConversionStatus::probing)
            parts << StudioText::tr(QStringLiteral("studio.job.preparing"));
        else
            parts << conversionProgressPercent(job);
        if (job.speed)
            parts << *job.speed;
        if (job.eta)
            parts << conversionEtaText(job.eta);
        return parts.join(QStringLiteral("  ·  "));
    }
    case ConversionStatus::completed: {
        QString line = conversionInputSizeLabel(job) + QStringLiteral(" → ") + conversionOutputSizeLabel(job);
        const QString change = conversionSizeChangeText(job);
        if (!change.isEmpty())
            line += QStringLiteral("  ·  ") + change;
        return line;
    }
    case ConversionStatus::failed:
        // Without a message there is nothing to classify, so the plain status text stands in.
        if (!job.errorMessage)
            return StudioText::tr(QStringLiteral("conversionStatus.failed"));
        return AppLocalizations::tr(QStringLiteral("studio.job.failedWithReason"), {},
                                    {{QStringLiteral("reason"), failureReason(job.errorMessage)}});
    // Takes every status not named above, so a newly added one would read as cancelled until it
    // has its own case.
    default: return StudioText::tr(QStringLiteral("conversionStatus.cancelled"));
    }
}

QVariant StudioRecentJobsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const ConversionJob& job = m_shown[index.row()];
    switch (role) {
    case IdRole: return job.id;
    // Until an output name is set, the row goes by the name of the input.
    case NameRole: return job.outputFilename.isEmpty() ? job.inputFilename : job.outputFilename;
    case StatusRole: return toString(job.status);
    case StatusLineRole: return statusLine(job);
    case ProgressRole: return job.progress;
    // Uses the library's own filter, so that what counts as active is not defined a second time
    // here.
    case ActiveRole: return StudioLibrary::admits(StudioStatusFilter::active, job.status);
    // A split job is not offered for playing even when completed.
    case CanPlayRole: return job.status == ConversionStatus::completed && !job.config.isSplit();
    default: return {};
    }
}

void StudioRecentJobsModel::cancel(const QString& id) { m_services.queue->cancel(id); }
void StudioRecentJobsModel::retry(const QString& id) { m_services.queue->retry(id); }
void StudioRecentJobsModel::reveal(const QString& id) { m_services.queue->reveal(id); }

// Hides the job in this model only; the queue keeps it, and it still counts in totalJobs.
void StudioRecentJobsModel::dismiss(const QString& id) {
    m_hidden.insert(id);
    refresh();
}

// Looks the job up in the queue, not in the shown rows, so the state used is the current one. An
// id the queue no longer has ends quietly, while a missing file or an unplayable type tells the
// user why nothing opens.
void StudioRecentJobsModel::play(const QString& id) {
    const std::optional<ConversionJob> job = m_services.queue->find(id);
    if (!job)
        return;
    // The file may have been moved or deleted since the job finished; a directory at that path
    // fails this test too.
    if (!QFileInfo(job->outputPath).isFile()) {
        Q_EMIT toast(QStringLiteral("error"), StudioText::tr(QStringLiteral("converter.convertedFileNotFound")));
        return;
    }
    const DownloadEntity entity = ConversionPlaybackAdapter::toDownloadEntity(*job, m_services.clock->now());
    if (!FileUtils::isVideoFile(entity.filename) && !FileUtils::isAudioFile(entity.filename) &&
        !FileUtils::isImageFile(entity.filename)) {
        Q_EMIT toast(QStringLiteral("warning"), StudioText::tr(QStringLiteral("converter.fileNotPlayable")));
        return;
    }
    m_services.players->openPlayerScreen(entity);
}

QString StudioRecentJobsModel::logOf(const QString& id) const {
    // No log and an empty log look the same to the caller.
    return m_services.queue->log(id).value_or(QString());
}

QString StudioRecentJobsModel::inputNameOf(const QString& id) const {
    const std::optional<ConversionJob> job = m_services.queue->find(id);
    return job ? job->inputFilename : QString();
}

void StudioRecentJobsModel::copyLog(const QString& text) { detach(copyTask(text), this); }

QCoro::Task<> StudioRecentJobsModel::copyTask(QString text) {
    const Lifetime life(m_scope);
    // A local reference keeps the clipboard service alive across the await, even if the model is
    // destroyed meanwhile.
    const std::shared_ptr<ClipboardService> clipboard = m_services.clipboard;
    const bool copied = co_await clipboard->setText(std::move(text));
    // The lifetime is tested first, because after the await the model may be gone and emitting
    // would touch a dead object. A failed copy shows no message.
    if (life && copied)
        Q_EMIT toast(QStringLiteral("success"), StudioText::tr(QStringLiteral("converter.ffmpegLog.copied")));
}

} // namespace korvel
