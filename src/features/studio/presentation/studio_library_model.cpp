/*
 * Turns the conversion queue's jobs into a flat list of group headers and job rows, and passes the
 * user's actions back to the queue. Nearly everything meets in rebuild, which runs when the queue
 * reports a change, when search, tab or grouping changes, and after a removal: it reads the jobs,
 * counts, filters and groups them, then tells the view as little as it can. Rows hold pointers
 * into m_jobs, so the two must be replaced together. The selection is a set of job ids kept apart
 * from the rows, so it survives a rebuild.
 */
#include "features/studio/presentation/studio_library_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/conversion/domain/conversion_job_labels.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_recent_jobs_model.h"

namespace korvel {

namespace {

// These tables translate both ways between the enums and the names used by the string properties,
// so a new value needs an entry here to be readable and settable.
const std::pair<StudioStatusFilter, const char*> kFilters[] = {{StudioStatusFilter::all, "all"},
                                                               {StudioStatusFilter::active, "active"},
                                                               {StudioStatusFilter::completed, "completed"},
                                                               {StudioStatusFilter::failed, "failed"}};
const std::pair<StudioGroupBy, const char*> kGroupings[] = {
    {StudioGroupBy::tool, "tool"}, {StudioGroupBy::date, "date"}, {StudioGroupBy::type, "type"}};

QString tone(const ConversionJob& job) {
    if (job.status == ConversionStatus::completed)
        return QStringLiteral("success");
    return job.status == ConversionStatus::failed ? QStringLiteral("danger") : QStringLiteral("muted");
}

} // namespace

StudioLibraryModel::StudioLibraryModel(Services services, StudioRecentJobsModel* recent, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(std::move(services))
    , m_recent(recent) {
    // Both services are checked before the first rebuild, which uses them without testing for
    // null.
    requiredPort(m_services.queue, "StudioLibraryModel", "StudioJobs");
    requiredPort(m_services.clock, "StudioLibraryModel", "Clock");
    connect(m_services.queue.get(), &StudioJobs::changed, this, &StudioLibraryModel::rebuild);
    rebuild();
}

StudioLibraryModel::~StudioLibraryModel() = default;

QString StudioLibraryModel::metaLine(const ConversionJob& job) {
    switch (job.status) {
    case ConversionStatus::completed: {
        QString line = conversionInputSizeLabel(job) + QStringLiteral(" → ") + conversionOutputSizeLabel(job);
        if (const QString change = conversionSizeChangeText(job); !change.isEmpty())
            line += QStringLiteral("  ·  ") + change;
        return line;
    }
    case ConversionStatus::queued: return StudioText::tr(QStringLiteral("converter.status.queued"));
    case ConversionStatus::probing: return StudioText::tr(QStringLiteral("studioLibrarySurface.statusPreparing"));
    case ConversionStatus::converting:
        // The speed is optional, so the separator is added only together with it.
        return job.speed ? conversionProgressPercent(job) + QStringLiteral("  ·  ") + *job.speed
                         : conversionProgressPercent(job);
    case ConversionStatus::failed: {
        const QString failed = StudioText::tr(QStringLiteral("converter.status.failed"));
        return job.errorMessage ? failed + QStringLiteral(": ") + StudioRecentJobsModel::failureReason(job.errorMessage)
                                : failed;
    }
    default: return StudioText::tr(QStringLiteral("converter.status.cancelled"));
    }
}

void StudioLibraryModel::rebuild() {
    // The visible list and the new rows point into this list's storage, so it has to stay alive
    // and unmodified until m_jobs shares it below.
    const QList<ConversionJob> jobs = m_services.queue->jobs();
    // Counted from the full list, before search and tab apply, so the tab numbers do not change
    // while typing.
    m_counts = StudioLibrary::tabCounts(jobs);
    const QList<const ConversionJob*> visible = StudioLibrary::visibleJobs(jobs, m_search, m_filter);
    m_visibleFinished = StudioLibrary::finishedIds(visible);
    const QDate today = toLocalDateTime(m_services.clock->now()).date();
    QList<Row> rows;
    // The extra room is for the headers; more groups than that only cost a reallocation.
    rows.reserve(visible.size() + 8);
    for (const StudioJobGroup& group :
         StudioLibrary::groupsFor(visible, m_groupBy, today, StudioText::tr(QStringLiteral("studioLibrarySurface.other")))) {
        rows.append(Row{true, group.label, int(group.jobs.size()), nullptr});
        for (const ConversionJob* job : group.jobs)
            rows.append(Row{false, group.label, 0, job});
    }
    // The same rows in the same order: only the rows whose job moved are told.
    const bool sameRows = rows.size() == m_rows.size() &&
                          std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const Row& a, const Row& b) {
                              return a.header == b.header && a.label == b.label && a.count == b.count &&
                                     (a.header || a.job->id == b.job->id);
                          });
    // Worked out before the swap, while the old rows still point to the old jobs; afterwards there
    // would be nothing to compare with.
    QList<int> moved;
    if (sameRows)
        for (int row = 0; row < rows.size(); ++row)
            if (!rows[row].header && !StudioLibrary::shownAlike(*m_rows[row].job, *rows[row].job))
                moved.append(row);
    if (!sameRows)
        beginResetModel();
    // The old rows point into the old list: both are replaced together.
    m_jobs = jobs;
    m_rows = std::move(rows);
    if (!sameRows)
        endResetModel();
    // Sent after the swap, since a view may read the new data at once. If 1 job of 20 progressed,
    // one row is refreshed and the view keeps its position.
    for (int row : moved)
        Q_EMIT dataChanged(index(row), index(row));
    // Sent even when no row changed, because the tabs, counts and choices all notify through this
    // one signal.
    Q_EMIT changed();
}

int StudioLibraryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QHash<int, QByteArray> StudioLibraryModel::roleNames() const {
    return {{HeaderRole, "header"},   {LabelRole, "label"},       {CountRole, "count"},       {IdRole, "jobId"},
            {NameRole, "name"},       {StatusRole, "status"},     {MetaRole, "meta"},         {ToneRole, "tone"},
            {SelectedRole, "selected"}, {FinishedRole, "finished"}, {CanPlayRole, "canPlay"}};
}

QVariant StudioLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    // Header rows have no job. This default one stands in for them, so the job roles below need no
    // null check.
    static const ConversionJob none;
    const ConversionJob& job = row.job ? *row.job : none;
    switch (role) {
    case HeaderRole: return row.header;
    case LabelRole:
        // Dates and types are keys; a tool's group is its own name.
        return m_groupBy == StudioGroupBy::tool ? row.label : StudioText::tr(row.label);
    case CountRole: return row.count;
    case IdRole: return job.id;
    case NameRole: return job.outputFilename;
    case StatusRole: return toString(job.status);
    case MetaRole: return row.header ? QString() : metaLine(job);
    case ToneRole: return tone(job);
    case SelectedRole: return m_selection.contains(job.id);
    case FinishedRole: return isFinishedConversion(job.status);
    // A split job is not offered for playing even when completed.
    case CanPlayRole: return job.status == ConversionStatus::completed && !job.config.isSplit();
    default: return {};
    }
}

// The selection is left alone, so files can be picked across several searches; only a change of
// tab drops it.
void StudioLibraryModel::setSearch(const QString& text) {
    if (text == m_search)
        return;
    m_search = text;
    rebuild();
}

QString StudioLibraryModel::filterName() const {
    for (const auto& [filter, name] : kFilters)
        if (filter == m_filter)
            return QString::fromLatin1(name);
    return {};
}

// An unknown name changes nothing. There is no test for the current tab, so choosing it again also
// clears the selection.
void StudioLibraryModel::setFilter(const QString& name) {
    for (const auto& [filter, key] : kFilters) {
        if (name == QLatin1String(key)) {
            // A tab's tap starts a new selection.
            m_selection.clear();
            m_filter = filter;
            rebuild();
            return;
        }
    }
}

QString StudioLibraryModel::groupByName() const {
    for (const auto& [grouping, name] : kGroupings)
        if (grouping == m_groupBy)
            return QString::fromLatin1(name);
    return {};
}

void StudioLibraryModel::setGroupBy(const QString& name) {
    for (const auto& [grouping, key] : kGroupings) {
        // Choosing the current grouping again is skipped, which saves a rebuild.
        if (name == QLatin1String(key) && grouping != m_groupBy) {
            m_groupBy = grouping;
            rebuild();
        }
    }
}

QVariantList StudioLibraryModel::tabs() const {
    const auto tab = [this](StudioStatusFilter filter, const char* name, const char* key, int count) {
        return QVariantMap{{QStringLiteral("filter"), QString::fromLatin1(name)},
                           {QStringLiteral("labelKey"), QString::fromLatin1(key)},
                           {QStringLiteral("count"), count},
                           {QStringLiteral("selected"), filter == m_filter}};
    };
    QVariantList tabs{tab(StudioStatusFilter::all, "all", "studioLibrarySurface.filterAll", m_counts.all)};
    // The tab for running jobs appears only while there are some; the other three are always
    // listed.
    if (m_counts.active > 0)
        tabs.append(tab(StudioStatusFilter::active, "active", "studioLibrarySurface.statusInProgress", m_counts.active));
    tabs.append(tab(StudioStatusFilter::completed, "completed", "converter.status.completed", m_counts.completed));
    tabs.append(tab(StudioStatusFilter::failed, "failed", "converter.status.failed", m_counts.failed));
    return tabs;
}

bool StudioLibraryModel::allSelected() const {
    // std::all_of is true for an empty range, which would show an empty list as fully selected.
    if (m_visibleFinished.isEmpty())
        return false;
    return std::all_of(m_visibleFinished.begin(), m_visibleFinished.end(),
                       [this](const QString& id) { return m_selection.contains(id); });
}

void StudioLibraryModel::toggle(const QString& id) {
    // QSet::remove tells whether the id was there, so a failed removal means it has to be added.
    if (!m_selection.remove(id))
        m_selection.insert(id);
    for (int row = 0; row < m_rows.size(); ++row)
        if (!m_rows[row].header && m_rows[row].job->id == id)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    Q_EMIT changed();
}

void StudioLibraryModel::toggleSelectAll() {
    // Both branches work on the whole selection: clearing also drops ids hidden by the search, and
    // selecting replaces the set with the visible finished jobs instead of adding to it. With 3
    // visible finished jobs and 2 selected, the first call selects the 3 and the next clears them.
    if (allSelected())
        m_selection.clear();
    else
        m_selection = QSet<QString>(m_visibleFinished.begin(), m_visibleFinished.end());
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    Q_EMIT changed();
}

void StudioLibraryModel::clearSelection() {
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    Q_EMIT changed();
}

void StudioLibraryModel::play(const QString& id) {
    // The recent jobs model may be null, in which case playing does nothing.
    if (m_recent)
        m_recent->play(id);
}
// These calls alter nothing in this model; the rows follow once the queue reports a change.
void StudioLibraryModel::reveal(const QString& id) { m_services.queue->reveal(id); }
void StudioLibraryModel::retry(const QString& id) { m_services.queue->retry(id); }
void StudioLibraryModel::cancel(const QString& id) { m_services.queue->cancel(id); }

void StudioLibraryModel::detach(QSet<QString> ids, bool deleteFiles) {
    // The qualified name is needed because this member hides the free function of the same name.
    korvel::detach(removeJobs(std::move(ids), deleteFiles), this);
}

// The ids are taken by value because the coroutine can outlive the caller's argument, and because
// m_selection, which removeSelected passes, may change during the wait.
QCoro::Task<> StudioLibraryModel::removeJobs(QSet<QString> ids, bool deleteFiles) {
    const Lifetime life(m_scope);
    // Taken now, since the set is moved away below and the outcome is judged against this number.
    const qsizetype requested = ids.size();
    QSet<QString> gone;
    if (deleteFiles)
        gone = co_await m_services.queue->deleteFiles(std::move(ids));
    else
        gone = co_await m_services.queue->remove(std::move(ids));
    // The model may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!life)
        co_return;
    // Only the ids that really went are unselected; those that failed stay selected, ready for
    // another try.
    m_selection.subtract(gone);
    rebuild();
    const qsizetype done = gone.size();
    // Anything short of the full number is reported as partial: 5 requested and 3 gone gives a
    // warning with 3 succeeded and 2 failed.
    if (done >= requested) {
        Q_EMIT toast(QStringLiteral("success"),
                     deleteFiles ? AppLocalizations::tr(QStringLiteral("batchOps.successDelete"), {},
                                                        {{QStringLiteral("count"), QString::number(done)}})
                                 : StudioText::tr(QStringLiteral("downloads.historyRemoved")));
        co_return;
    }
    Q_EMIT toast(QStringLiteral("warning"),
                 AppLocalizations::tr(QStringLiteral("batchOps.partialFailure"), {},
                                      {{QStringLiteral("succeeded"), QString::number(done)},
                                       {QStringLiteral("failed"), QString::number(requested - done)}}));
}

} // namespace korvel
