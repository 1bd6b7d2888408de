#include "features/download_list/presentation/download_assembly_runner.h"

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
    return QtConcurrent::run([job = std::move(job)]() mutable { return assemble(std::move(job)); });
}

} // namespace korvel
