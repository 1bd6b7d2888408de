#pragma once

#include "features/download_list/domain/download_list_assembler.h"
#include "features/download_list/presentation/download_row_places.h"

#include <QFuture>
#include <QSet>
#include <memory>

namespace korvel {

// What a row shows beside its item: whether its downloads wait for a slot
// or miss their media file.
struct DownloadRowFlags {
    QSet<qint64> waitingForSlotIds;
    QSet<qint64> fileMissingIds;
    bool operator==(const DownloadRowFlags&) const = default;
};

// One assembly of a list handed off the main thread: the list's assembler,
// the input, and the items, identities and slots the list shows, all the
// job's alone until it ends. A patch edits the job's copies of the items.
// The flags travel beside the items: a patch under flags that moved also
// makes again the rows whose downloads' flags moved, so a change of flags
// alone costs a walk over the items, not a new list.
struct DownloadAssemblyJob {
    std::shared_ptr<DownloadListAssembler> assembler;
    DownloadListAssemblyInput input;
    QList<DownloadListItem> items;
    QList<DownloadItemKey> identities;
    bool mayPatch = false;
    DownloadRowSlots rowSlots;
    DownloadRowFlags shownFlags; // what the shown rows were made with
    DownloadRowFlags flags;      // what the new rows show
};

// What an assembly gave: the assembler's update, the shown items and
// identities as a patch left them, and where the new rows stand.
struct DownloadAssembly {
    DownloadListAssembler::Update update;
    QList<DownloadListItem> items;
    QList<DownloadItemKey> identities;
    DownloadRowPlacement placement;
};

DownloadAssembly assemble(DownloadAssemblyJob job);

// What a list let go of once new rows replaced them: the items and
// identities it showed.
struct DownloadListLeftovers {
    QList<DownloadListItem> items;
    QList<DownloadItemKey> identities;
};

// Where a list's assemblies run. The result is read on the main thread once
// the future has finished, in a task of its own.
class DownloadAssemblyRunner {
public:
    virtual ~DownloadAssemblyRunner() = default;
    virtual QFuture<DownloadAssembly> run(DownloadAssemblyJob job) = 0;
    // Frees what a list let go of: at once, unless the runner frees it elsewhere.
    virtual void release(DownloadListLeftovers leftovers) { leftovers = {}; }
};

// Runs each assembly on the application's thread pool, and frees there what
// a list let go of: a long list's records take a while to let go.
class PooledDownloadAssemblyRunner final : public DownloadAssemblyRunner {
public:
    QFuture<DownloadAssembly> run(DownloadAssemblyJob job) override;
    void release(DownloadListLeftovers leftovers) override;
};

} // namespace korvel
