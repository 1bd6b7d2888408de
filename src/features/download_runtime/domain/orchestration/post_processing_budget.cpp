#include "features/download_runtime/domain/orchestration/post_processing_budget.h"

#include "core/utils/files/worker.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace korvel::PostProcessingBudget {

namespace {
constexpr Seconds kMergeFloor{300};
constexpr Seconds kMergeCeiling{2700};
constexpr Seconds kBudgetCap{14400};
constexpr qint64 kMiB = 1024 * 1024;

qint64 workspaceBytes(const QString& workspace) {
    qint64 sum = 0;
    QDirIterator it(workspace, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && !info.isSymLink()) {
            sum += info.size();
        }
    }
    return sum;
}
} // namespace

QCoro::Task<qint64> mergeBudgetBytes(qint64 knownBytes, std::optional<QString> workspace) {
    const qint64 known = std::max<qint64>(knownBytes, 0);
    if (!workspace || workspace->isEmpty()) {
        co_return known;
    }
    const QString folder = *workspace;
    auto measure = [folder]() -> qint64 { return QFileInfo(folder).isDir() ? workspaceBytes(folder) : 0; };
    const qint64 sum = co_await runOnWorker(std::move(measure));
    co_return std::max(known, sum);
}

Seconds mergeWatchdogFor(std::optional<qint64> mergeBytes) {
    if (!mergeBytes || *mergeBytes <= 0) {
        return kMergeFloor;
    }
    return std::clamp(Seconds(*mergeBytes / kMiB), kMergeFloor, kMergeCeiling);
}

RunBudget runBudgetFor(bool extractAudio, bool recodes, std::optional<int> videoHeight,
                       std::optional<Seconds> mediaDuration) {
    const int h = videoHeight.value_or(0);
    Seconds base{900};
    int factor = 4;
    if (h >= 4320) {
        base = Seconds(5400);
        factor = 12;
    } else if (h >= 2160) {
        base = Seconds(2700);
        factor = 8;
    } else if (h >= 1440) {
        base = Seconds(1800);
        factor = 6;
    }
    Seconds budget = base;
    if (mediaDuration && mediaDuration->count() > 0) {
        budget = std::max(base, Seconds(factor * mediaDuration->count()));
    }
    return {extractAudio || recodes, std::min(budget, kBudgetCap)};
}

Seconds RunBudget::forPhase(std::optional<qint64> mergeBytes, bool recodeOutputPhase) const {
    return encodes || recodeOutputPhase ? encode : mergeWatchdogFor(mergeBytes);
}

QString formatDurationForLog(Seconds duration) {
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    if (hours < 1 && minutes < 1) {
        return QString::number(duration.count()) + QLatin1Char('s');
    }
    if (hours < 1) {
        return QString::number(minutes) + QLatin1Char('m');
    }
    if (minutes == 60 * hours) {
        return QString::number(hours) + QLatin1Char('h');
    }
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes - 60 * hours);
}

} // namespace korvel::PostProcessingBudget
