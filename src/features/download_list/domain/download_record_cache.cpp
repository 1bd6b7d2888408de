#include "features/download_list/domain/download_record_cache.h"

#include "features/download_list/domain/download_list_item.h"
#include "core/utils/files/file_utils.h"

namespace korvel {

namespace {

// Without a revision every listed record is compared with the kept one:
// compared field by field in one body, not through a call per text.
[[gnu::flatten]] bool sameDownloadRecord(const DownloadEntity& a, const DownloadEntity& b) { return a == b; }

} // namespace

void DownloadRecordCache::derive(Slot& slot, const DownloadRecord& record) {
    const DownloadEntity& download = *record;
    slot.derived = m_stamp;
    slot.record = SharedRecord<DownloadEntity>(record);
    slot.tiktokPost = DownloadListItems::tiktokPostGroupId(download);
    slot.sourceGroup = DownloadListItems::sourceGroupOf(download);
    slot.galleryImage =
        download.downloadMethod == DownloadMethod::galleryDl && FileUtils::isImageFile(download.filename);
}

int DownloadRecordCache::addEntry(const DownloadRecord& record) {
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_entries.size());
        m_entries.emplace_back();
    }
    derive(m_entries[size_t(slot)], record);
    m_slotById.insert(record->id, slot);
    return slot;
}

int DownloadRecordCache::slotOf(qint64 id) const {
    const int slot = m_slotById.value(id, -1);
    return slot >= 0 && m_entries[size_t(slot)].listed == m_stamp ? slot : -1;
}

bool DownloadRecordCache::keptAsItWas(qint64 id) const {
    const int slot = slotOf(id);
    return slot >= 0 && m_entries[size_t(slot)].derived != m_stamp;
}

bool DownloadRecordCache::unchangedSinceBefore(qint64 id) const {
    if (m_sameRevision)
        return true;
    return m_nextRevision && !m_changedIds.contains(id);
}

void DownloadRecordCache::freeLeft() {
    for (size_t slot = 0; slot < m_entries.size(); ++slot) {
        Slot& entry = m_entries[slot];
        // A free slot was never listed.
        if (entry.listed == 0 || entry.listed == m_stamp)
            continue;
        m_slotById.remove(entry.record->id);
        entry = Slot();
        m_free.push_back(int(slot));
    }
    m_left = 0;
}

const DownloadRecordCache::Update& DownloadRecordCache::update(const DownloadRecords& downloads,
                                                               const std::optional<DownloadRecordRevision>& revision,
                                                               qsizetype keepLeft) {
    // Entries of downloads that left stay for their return until they
    // outnumber what the list keeps; they go only now, as the last update's
    // removals are read until this one.
    if (m_left > std::max(m_keepLeft, qsizetype(m_order.size())))
        freeLeft();
    m_keepLeft = keepLeft;
    m_update = {};
    const quint64 lastListed = m_stamp;
    ++m_stamp;
    m_sameRevision = revision && m_revision && revision->number == *m_revision;
    m_nextRevision = revision && m_revision && revision->number == *m_revision + 1;
    m_changedIds = revision ? revision->changedIds : QSet<qint64>();
    m_revision = revision ? std::optional<quint64>(revision->number) : std::nullopt;
    if (m_nextRevision) {
        for (const qint64 id : m_changedIds) {
            if (const int slot = m_slotById.value(id, -1); slot >= 0)
                m_entries[size_t(slot)].changed = m_stamp;
        }
    }

    // Sized once for a list that grew: slots grown by doubling keep up to
    // twice the room the downloads need.
    m_entries.reserve(size_t(downloads.size()));
    std::vector<int> order;
    order.reserve(size_t(downloads.size()));
    std::vector<qint64> ids;
    ids.reserve(size_t(downloads.size()));
    const auto list = [&](Slot& slot, int at, qint64 id) {
        slot.listed = m_stamp;
        slot.position = int(order.size());
        order.push_back(at);
        ids.push_back(id);
    };
    // The kept downloads are met in the order they had, most often: the
    // walk follows the last list and looks an id up only where they part.
    size_t before = 0;
    int lastKept = -1;
    for (auto at = downloads.begin(); at != downloads.end(); ++at) {
        const DownloadEntity& download = *at;
        while (before < m_order.size() && m_entries[size_t(m_order[before])].listed == m_stamp)
            ++before;
        int slot;
        if (before < m_order.size() && m_ids[before] == download.id) {
            slot = m_order[before++];
        } else {
            slot = m_slotById.value(download.id, -1);
            if (slot < 0) {
                slot = addEntry(at.record());
                m_update.derived.push_back(slot);
                list(m_entries[size_t(slot)], slot, download.id);
                continue;
            }
            Slot& met = m_entries[size_t(slot)];
            if (met.listed == m_stamp)
                continue;
            if (met.listed != lastListed) {
                // Back after it left: the entry holds while the record is
                // the one it was made of, whatever revisions passed since.
                --m_left;
                if (met.record.isSameRecord(at.record()) || sameDownloadRecord(*met.record, download))
                    met.derived = m_stamp;
                else
                    derive(met, at.record());
                m_update.derived.push_back(slot);
                list(met, slot, download.id);
                continue;
            }
        }
        Slot& kept = m_entries[size_t(slot)];
        if (kept.position < lastKept)
            m_update.reordered = true;
        lastKept = kept.position;
        const bool current = m_sameRevision || (m_nextRevision && kept.changed != m_stamp) ||
                             kept.record.isSameRecord(at.record()) || sameDownloadRecord(*kept.record, download);
        if (!current) {
            derive(kept, at.record());
            m_update.derived.push_back(slot);
        }
        list(kept, slot, download.id);
    }
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (m_entries[size_t(m_order[i])].listed != m_stamp) {
            m_update.removed.push_back(m_order[i]);
            ++m_left;
        }
    }
    m_order = std::move(order);
    m_ids = std::move(ids);
    return m_update;
}

} // namespace korvel
