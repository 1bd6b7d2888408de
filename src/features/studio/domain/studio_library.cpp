#include "features/studio/domain/studio_library.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace korvel {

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
    return false;
}

QList<ConversionJob> StudioLibrary::visibleJobs(const QList<ConversionJob>& jobs, const QString& search,
                                                StudioStatusFilter filter) {
    const QString query = search.trimmed().toLower();
    QList<ConversionJob> visible;
    for (const ConversionJob& job : jobs) {
        if (!admits(filter, job.status))
            continue;
        if (query.isEmpty() || job.outputFilename.toLower().contains(query) ||
            job.inputFilename.toLower().contains(query))
            visible.append(job);
    }
    return visible;
}

QString StudioLibrary::typeOf(const QString& fileName) {
    static const QStringList audio = {"mp3", "aac", "m4a", "flac", "wav", "ogg", "opus", "wma", "aiff"};
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (audio.contains(ext))
        return QStringLiteral("studioLibrarySurface.audio");
    if (ext == u"gif" || ext == u"webp")
        return QStringLiteral("studioLibrarySurface.image");
    return QStringLiteral("studioLibrarySurface.video");
}

QString StudioLibrary::dateBucket(const QDateTime& createdAt, const QDate& today) {
    const qint64 days = createdAt.toLocalTime().date().daysTo(today);
    if (days <= 0)
        return QStringLiteral("studioLibrarySurface.today");
    if (days == 1)
        return QStringLiteral("studioLibrarySurface.yesterday");
    if (days <= 6)
        return QStringLiteral("studioLibrarySurface.thisWeek");
    return QStringLiteral("studioLibrarySurface.earlier");
}

std::vector<StudioJobGroup> StudioLibrary::groupsFor(const QList<ConversionJob>& visible, StudioGroupBy groupBy,
                                                     const QDate& today, const QString& otherTool) {
    std::vector<StudioJobGroup> groups;
    QHash<QString, qsizetype> where;
    for (const ConversionJob& job : visible) {
        QString label;
        switch (groupBy) {
        case StudioGroupBy::tool: label = job.presetName.value_or(otherTool); break;
        case StudioGroupBy::date: label = dateBucket(job.createdAt, today); break;
        case StudioGroupBy::type: label = typeOf(job.outputFilename); break;
        }
        const auto found = where.constFind(label);
        if (found == where.constEnd()) {
            where.insert(label, qsizetype(groups.size()));
            groups.push_back(StudioJobGroup{label, {job}});
        } else {
            groups[size_t(*found)].jobs.append(job);
        }
    }
    for (StudioJobGroup& group : groups)
        std::stable_sort(group.jobs.begin(), group.jobs.end(),
                         [](const ConversionJob& a, const ConversionJob& b) { return a.createdAt > b.createdAt; });
    static const QStringList dates = {"studioLibrarySurface.today", "studioLibrarySurface.yesterday",
                                      "studioLibrarySurface.thisWeek", "studioLibrarySurface.earlier"};
    static const QStringList types = {"studioLibrarySurface.video", "studioLibrarySurface.audio",
                                      "studioLibrarySurface.image", "studioLibrarySurface.other"};
    const auto rank = [groupBy](const QString& label) {
        return groupBy == StudioGroupBy::date ? dates.indexOf(label) : types.indexOf(label);
    };
    std::sort(groups.begin(), groups.end(), [&](const StudioJobGroup& a, const StudioJobGroup& b) {
        // Tool names compare code unit by code unit: capitals first.
        return groupBy == StudioGroupBy::tool ? a.label < b.label : rank(a.label) < rank(b.label);
    });
    return groups;
}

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

bool StudioLibrary::shownAlike(const ConversionJob& before, const ConversionJob& now) {
    return before.status == now.status && before.progress == now.progress && before.speed == now.speed &&
           before.eta == now.eta && before.outputSize == now.outputSize && before.errorMessage == now.errorMessage &&
           before.outputFilename == now.outputFilename;
}

QStringList StudioLibrary::finishedIds(const QList<ConversionJob>& jobs) {
    QStringList ids;
    for (const ConversionJob& job : jobs)
        if (isFinishedConversion(job.status))
            ids.append(job.id);
    return ids;
}

} // namespace korvel
