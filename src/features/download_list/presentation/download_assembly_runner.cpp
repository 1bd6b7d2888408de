#include "features/download_list/presentation/download_assembly_runner.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel {

DownloadAssembly assemble(DownloadAssemblyJob job) {
    DownloadAssembly out;
    // A fresh list leaves the shown identities as they are.
    out.update = job.assembler->update(job.input, job.items, job.identities, job.mayPatch);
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
