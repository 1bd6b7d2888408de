#pragma once

#include "features/download_list/domain/download_item_key.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace korvel {

// Whether any member of a grouped row has lost its file. A group is looked
// at again only when its members or the missing ids change, not on every
// progress report or state change of the list.
class MemberFileMissing final {
public:
    // Call when the set of missing ids changes.
    void missingChanged() { ++m_generation; }
    bool anyMissing(const DownloadItemKey& identity, const QList<qint64>& memberIds,
                    const QSet<qint64>& missing);
    // Forgets the groups that are no longer listed (the listed identities are the keys).
    template <class Listed> void keepOnly(const Listed& listed) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = listed.contains(it.key()) ? std::next(it) : m_entries.erase(it);
    }
    // How many times a group's members were looked through.
    int evaluations() const { return m_evaluations; }

private:
    struct Entry {
        QList<qint64> memberIds;
        quint64 generation = 0;
        bool missing = false;
    };
    QHash<DownloadItemKey, Entry> m_entries;
    quint64 m_generation = 0;
    int m_evaluations = 0;
};

} // namespace korvel
