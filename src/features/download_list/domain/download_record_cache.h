#pragma once

#include "features/download_list/domain/shared_record.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>
#include <vector>

namespace korvel {

// The revision of the downloads state that records come from, with the
// downloads it added or changed since the revision before.
struct DownloadRecordRevision {
    quint64 number = 0;
    QSet<qint64> changedIds;
    bool operator==(const DownloadRecordRevision&) const = default;
};

// The downloads a list is made of, kept from one assembly to the next by id,
// with what the list derives from each record alone. An unchanged download
// keeps its entry: its record (so the next comparison with the shown items
// ends at the pointer) and its group keys; its row's identity is its id, so
// no entry holds one. A changed download is derived afresh. Entries live
// in numbered slots that stay put while others come and go, so what is
// built on them can be kept by number. A download that leaves keeps its
// entry for a while: a search that widens again brings it back without
// deriving it anew.
class DownloadRecordCache final {
public:
    struct Entry {
        SharedRecord<DownloadEntity> record;
        OptionalText tiktokPost;
        OptionalText sourceGroup;
        bool galleryImage = false;
        int position = -1; // in the list of the last update
    };

    // What the last update changed.
    struct Update {
        // Kept downloads changed their order among themselves.
        bool reordered = false;
        // Entries derived afresh or brought back: downloads that came and
        // changed records.
        std::vector<int> derived;
        // Entries of downloads that left the list; read until the next update.
        std::vector<int> removed;
    };

    // Brings the cache to `downloads`, records of `revision`; without a
    // revision every kept record is compared with the one given. A download
    // listed twice keeps its first place only. The entries of downloads that
    // left stay until they outnumber both `keepLeft` and the listed ones.
    const Update& update(const DownloadRecords& downloads, const std::optional<DownloadRecordRevision>& revision,
                         qsizetype keepLeft = 0);
    const Update& lastUpdate() const { return m_update; }
    // Whether a record of the last update is, by its revision, the one the
    // update before it was given.
    bool unchangedSinceBefore(qint64 id) const;
    // Whether a listed download was listed at the update before too and
    // kept its record, so its record equals the one given then.
    bool keptAsItWas(qint64 id) const;
    // The slots of the listed downloads, in list order.
    const std::vector<int>& order() const { return m_order; }
    const Entry& entry(int slot) const { return m_entries[size_t(slot)]; }
    // The slot of a listed download, -1 when it is not listed.
    int slotOf(qint64 id) const;
    // Slots are numbered below this.
    int slotCount() const { return int(m_entries.size()); }

private:
    struct Slot : Entry {
        quint64 listed = 0;  // the update that last listed it
        quint64 changed = 0; // the update whose revision names it as changed
        quint64 derived = 0; // the update that derived it last
    };
    int addEntry(const DownloadRecord& record);
    void derive(Slot& slot, const DownloadRecord& record);
    // Frees the entries of downloads that left before the last update.
    void freeLeft();

    std::vector<Slot> m_entries;
    std::vector<int> m_free;
    QHash<qint64, int> m_slotById; // listed and left downloads
    qsizetype m_left = 0;          // entries of downloads that left
    qsizetype m_keepLeft = 0;
    std::vector<int> m_order;
    std::vector<qint64> m_ids; // the id of each slot of `m_order`
    Update m_update;
    quint64 m_stamp = 0;
    std::optional<quint64> m_revision;
    QSet<qint64> m_changedIds;
    // How the revision of the last update stands to the one before it.
    bool m_sameRevision = false;
    bool m_nextRevision = false;
};

} // namespace korvel
