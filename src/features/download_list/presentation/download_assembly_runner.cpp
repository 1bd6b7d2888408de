#include "features/download_list/presentation/download_assembly_runner.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel {

namespace {

// Whether `id` stands in exactly one of `a` and `b`.
bool movedBetween(const QSet<qint64>& a, const QSet<qint64>& b, qint64 id) {
    return a.contains(id) != b.contains(id);
}

// Adds to the rows a patch replaced those of `items` it kept whose
// downloads' flags moved, in ascending order still.
void replaceRowsWhoseFlagsMoved(DownloadListAssembler::Patch& patch, const QList<DownloadListItem>& items,
                                const DownloadRowFlags& shown, const DownloadRowFlags& now) {
    const bool waitingMoved = shown.waitingForSlotIds != now.waitingForSlotIds;
    const bool missingMoved = shown.fileMissingIds != now.fileMissingIds;
    if (!waitingMoved && !missingMoved)
        return;
    const auto moved = [&](const DownloadEntity& d) {
        return (waitingMoved && movedBetween(shown.waitingForSlotIds, now.waitingForSlotIds, d.id)) ||
               (missingMoved && movedBetween(shown.fileMissingIds, now.fileMissingIds, d.id));
    };
    std::vector<int> replaced;
    auto alreadyReplaced = patch.replaced.cbegin();
    auto inserted = patch.inserted.cbegin();
    for (int at = 0; at < items.size(); ++at) {
        while (alreadyReplaced != patch.replaced.cend() && *alreadyReplaced < at)
            ++alreadyReplaced;
        while (inserted != patch.inserted.cend() && *inserted < at)
            ++inserted;
        if (inserted != patch.inserted.cend() && *inserted == at)
            continue; // a new row is made anyway
        bool touched = alreadyReplaced != patch.replaced.cend() && *alreadyReplaced == at;
        DownloadListItems::forEachDownload(items[at],
                                           [&](const DownloadEntity& d) { touched = touched || moved(d); });
        if (touched)
            replaced.push_back(at);
    }
    patch.replaced = std::move(replaced);
}

} // namespace

DownloadAssembly assemble(DownloadAssemblyJob job) {
    DownloadAssembly out;
    // A fresh list leaves the shown identities as they are.
    out.update = job.assembler->update(job.input, job.items, job.identities, job.mayPatch);
    if (out.update.patched)
        replaceRowsWhoseFlagsMoved(out.update.patch, job.items, job.shownFlags, job.flags);
    const DownloadListAssembler::Update& update = out.update;
    out.placement = update.patched
                        ? DownloadRowPlaces::placePatch(job.rowSlots, update.patch, job.items, job.identities)
                        : DownloadRowPlaces::place(job.rowSlots, job.identities, update.fresh.items,
                                                   update.fresh.identities);
    out.items = std::move(job.items);
    out.identities = std::move(job.identities);
    return out;
}

QFuture<DownloadAssembly> PooledDownloadAssemblyRunner::run(DownloadAssemblyJob job) {
    return QtConcurrent::run([job = std::move(job)]() mutable {
        DownloadAssembly out = assemble(std::move(job));
        // A fresh list's result leaves out the shown items: the list keeps
        // its own, and the future, freed on the main thread, would hold
        // them past the list.
        if (!out.update.patched) {
            out.items = {};
            out.identities = {};
        }
        return out;
    });
}

void PooledDownloadAssemblyRunner::release(DownloadListLeftovers leftovers) {
    QThreadPool::globalInstance()->start([left = std::move(leftovers)]() mutable { left = {}; });
}

} // namespace korvel
