#pragma once

#include "features/conversion/domain/conversion_job.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace korvel {

enum class StudioStatusFilter { all, active, completed, failed };
enum class StudioGroupBy { tool, date, type };

// One header of the library and its jobs, newest first, pointing into the
// list they were grouped from. `label` is a translation key for dates and
// types, the tool's own name for tools.
struct StudioJobGroup {
    QString label;
    QList<const ConversionJob*> jobs;
};

struct StudioTabCounts {
    int all = 0;
    int active = 0;
    int completed = 0;
    int failed = 0;
};

namespace StudioLibrary {
bool admits(StudioStatusFilter filter, ConversionStatus status);
// The jobs in the queue's order whose input or output name holds the
// trimmed query, whatever its case, and whose status the filter admits.
QList<const ConversionJob*> visibleJobs(const QList<ConversionJob>& jobs, const QString& search,
                                        StudioStatusFilter filter);
// "studioLibrarySurface.video", ".audio" or ".image" after the name's extension.
QString typeOf(const QString& fileName);
// Today, yesterday, this week or earlier, by calendar days to `today`.
QString dateBucket(const QDateTime& createdAt, const QDate& today);
// `otherTool` names the group of jobs no tool queued.
std::vector<StudioJobGroup> groupsFor(const QList<const ConversionJob*>& visible, StudioGroupBy groupBy,
                                      const QDate& today, const QString& otherTool);
StudioTabCounts tabCounts(const QList<ConversionJob>& jobs);
// Whether a row showing `before` would show `now` alike: its status, progress,
// speed, time left, output and failure.
bool shownAlike(const ConversionJob& before, const ConversionJob& now);
// The ids of the finished jobs among them, in their order.
QStringList finishedIds(const QList<const ConversionJob*>& jobs);
} // namespace StudioLibrary

} // namespace korvel
