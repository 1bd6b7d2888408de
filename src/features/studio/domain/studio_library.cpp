/*
 * Filters, groups and counts conversion jobs for a library view. Jobs pass first through
 * visibleJobs, which yields pointers into the caller's list, and those pointers go on to groupsFor
 * and finishedIds without the jobs being copied. Group labels are mostly translation keys, with
 * preset names as the exception. Dates are compared as milliseconds since the epoch against local
 * midnights.
 */
#include "features/studio/domain/studio_library.h"

#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <algorithm>

namespace korvel {

// The one place that says which statuses belong to a filter; the visible list and the tab counts
// both draw on it. Cancelled jobs are shown under failed.
bool StudioLibrary::admits(StudioStatusFilter filter, ConversionStatus status) {
    switch (filter) {
    case StudioStatusFilter::all: return true;
    case StudioStatusFilter::active:
        return status == ConversionStatus::queued || status == ConversionStatus::probing ||
               status == ConversionStatus::converting;
    case StudioStatusFilter::completed: return status == ConversionStatus::completed;
    case StudioStatusFilter::failed:
        return status == ConversionStatus::failed || status == ConversionStatus::cancelled;
    }
    // Reached only by a value outside the enum, which then admits nothing.
    return false;
}

// The result points into jobs, so that list must outlive it and must not be changed meanwhile. The
// order of jobs is kept, and a blank search admits every name.
QList<const ConversionJob*> StudioLibrary::visibleJobs(const QList<ConversionJob>& jobs, const QString& search,
                                                       StudioStatusFilter filter) {
    const QString query = search.trimmed().toLower();
    QList<const ConversionJob*> visible;
    visible.reserve(jobs.size());
    for (const ConversionJob& job : jobs) {
        if (!admits(filter, job.status))
            continue;
        if (query.isEmpty() || job.outputFilename.toLower().contains(query) ||
            job.inputFilename.toLower().contains(query))
            visible.append(&job);
    }
    return visible;
}

// Goes by the extension alone. A name without one, or with one not listed here, counts as video.
QString StudioLibrary::typeOf(const QString& fileName) {
    static const QStringList audio = {"mp3", "aac", "m4a", "flac", "wav", "ogg", "opus", "wma", "aiff"};
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (audio.contains(ext))
        return QStringLiteral("studioLibrarySurface.audio");
    if (ext == u"gif" || ext == u"webp")
        return QStringLiteral("studioLibrarySurface.image");
    return QStringLiteral("studioLibrarySurface.video");
}

namespace {

// The local midnights that part today, yesterday, this week and earlier,
// found once so that each job is placed by comparing its instant alone.
class DayBuckets {
public:
    // Seven calendar days count as this week, today included: if today is the 10th, m_week is the
    // start of the 4th. Days are subtracted on the date rather than as 24 hours, so a clock change
    // does not shift a boundary.
    explicit DayBuckets(const QDate& today)
        : m_today(QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch())
        , m_yesterday(QDateTime(today.addDays(-1), QTime(0, 0)).toMSecsSinceEpoch())
        , m_week(QDateTime(today.addDays(-6), QTime(0, 0)).toMSecsSinceEpoch()) {}
    // Tested from newest to oldest, so the first boundary reached decides. An instant in the
    // future counts as today.
    QString at(qint64 at) const {
        if (at >= m_today)
            return QStringLiteral("studioLibrarySurface.today");
        if (at >= m_yesterday)
            return QStringLiteral("studioLibrarySurface.yesterday");
        if (at >= m_week)
            return QStringLiteral("studioLibrarySurface.thisWeek");
        return QStringLiteral("studioLibrarySurface.earlier");
    }

private:
    qint64 m_today;
    qint64 m_yesterday;
    qint64 m_week;
};

// A job's instant. A local time converts through the one zone read here
// rather than through QDateTime's own conversion, which asks the C library;
// while TZ is unset that checks the zone file again on every call, which was
// most of a regroup's time over thousands of jobs.
class Instants {
public:
    Instants()
        : m_local(QTimeZone::systemTimeZone()) {}
    qint64 of(const QDateTime& at) const {
        // Times in UTC or another explicit zone already carry what they need; the cached zone
        // serves local times only, and only when it could be read.
        if (at.timeSpec() != Qt::LocalTime || !m_local.isValid())
            return at.toMSecsSinceEpoch();
        return QDateTime(at.date(), at.time(), m_local).toMSecsSinceEpoch();
    }

private:
    QTimeZone m_local;
};

} // namespace

// Reads the zone and works out the midnights on every call, which suits a single job; groupsFor
// builds both once for its whole list.
QString StudioLibrary::dateBucket(const QDateTime& createdAt, const QDate& today) {
    return DayBuckets(today).at(Instants().of(createdAt));
}

std::vector<StudioJobGroup> StudioLibrary::groupsFor(const QList<const ConversionJob*>& visible,
                                                     StudioGroupBy groupBy, const QDate& today,
                                                     const QString& otherTool) {
    std::vector<StudioJobGroup> groups;
    // Each job's instant, read once: a local time costs a zone lookup.
    std::vector<std::vector<std::pair<qint64, const ConversionJob*>>> members;
    // Maps a label to an index shared by groups and members, so the two vectors must grow together
    // and keep their order until the jobs have been moved across.
    QHash<QString, size_t> where;
    const DayBuckets days(today);
    const Instants instants;
    for (const ConversionJob* job : visible) {
        const qint64 at = instants.of(job->createdAt);
        QString label;
        switch (groupBy) {
        // A job without a preset joins the otherTool group, along with any preset that bears that
        // same name.
        case StudioGroupBy::tool: label = job->presetName.value_or(otherTool); break;
        case StudioGroupBy::date: label = days.at(at); break;
        case StudioGroupBy::type: label = typeOf(job->outputFilename); break;
        }
        auto found = where.constFind(label);
        if (found == where.constEnd()) {
            found = where.insert(label, groups.size());
            groups.push_back(StudioJobGroup{label, {}});
            members.emplace_back();
        }
        members[*found].emplace_back(at, job);
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        // Newest first within a group; being stable, the sort leaves jobs of the same instant in
        // the order they had in visible.
        std::stable_sort(members[g].begin(), members[g].end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        groups[g].jobs.reserve(qsizetype(members[g].size()));
        for (const auto& [at, job] : members[g])
            groups[g].jobs.append(job);
    }
    static const QStringList dates = {"studioLibrarySurface.today", "studioLibrarySurface.yesterday",
                                      "studioLibrarySurface.thisWeek", "studioLibrarySurface.earlier"};
    static const QStringList types = {"studioLibrarySurface.video", "studioLibrarySurface.audio",
                                      "studioLibrarySurface.image", "studioLibrarySurface.other"};
    const auto rank = [groupBy](const QString& label) {
        return groupBy == StudioGroupBy::date ? dates.indexOf(label) : types.indexOf(label);
    };
    // Must come last, since sorting the groups breaks the indices used above. Labels are unique by
    // now, so an unstable sort has no ties to disturb.
    std::sort(groups.begin(), groups.end(), [&](const StudioJobGroup& a, const StudioJobGroup& b) {
        // Tool names compare code unit by code unit: capitals first.
        return groupBy == StudioGroupBy::tool ? a.label < b.label : rank(a.label) < rank(b.label);
    });
    return groups;
}

// Counts the whole list regardless of search or filter, using the same status rules as admits so
// that a tab's number agrees with its contents.
StudioTabCounts StudioLibrary::tabCounts(const QList<ConversionJob>& jobs) {
    StudioTabCounts counts;
    counts.all = int(jobs.size());
    for (const ConversionJob& job : jobs) {
        counts.active += admits(StudioStatusFilter::active, job.status) ? 1 : 0;
        counts.completed += job.status == ConversionStatus::completed ? 1 : 0;
        counts.failed += admits(StudioStatusFilter::failed, job.status) ? 1 : 0;
    }
    return counts;
}

// Compares only the fields listed. A change to another one, such as createdAt or presetName, still
// counts as alike, so a field whose change must be noticed has to be added here.
bool StudioLibrary::shownAlike(const ConversionJob& before, const ConversionJob& now) {
    return before.status == now.status && before.progress == now.progress && before.speed == now.speed &&
           before.eta == now.eta && before.outputSize == now.outputSize && before.errorMessage == now.errorMessage &&
           before.outputFilename == now.outputFilename;
}

// Keeps the order of the jobs given, and covers only those: a finished job that the filter left
// out yields no id.
QStringList StudioLibrary::finishedIds(const QList<const ConversionJob*>& jobs) {
    QStringList ids;
    for (const ConversionJob* job : jobs)
        if (isFinishedConversion(job->status))
            ids.append(job->id);
    return ids;
}

} // namespace korvel
