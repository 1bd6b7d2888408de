/*
 * Keeps a bounded list of probe results, each valid only while the file at its path still has the
 * identity it was stored with.
 */
#include "features/media_output/data/media_probe_cache.h"

#include <QFile>
#include <sys/stat.h>

namespace korvel {

std::optional<MediaProbeCache::Identity> MediaProbeCache::identityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Whole nanoseconds: 2 s and 5 ns give 2000000005.
    const auto nanoseconds = [](const timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return Identity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtim),
                    nanoseconds(st.st_ctim)};
}

std::optional<MediaOutputSource> MediaProbeCache::find(const QString& path, const Identity& identity) const {
    for (const Entry& entry : m_entries) {
        // A path has at most one entry, so a changed identity ends the search.
        if (entry.path == path)
            return entry.identity == identity ? std::optional(entry.source) : std::nullopt;
    }
    return std::nullopt;
}

bool MediaProbeCache::keeps(const QString& path) const {
    const std::optional<Identity> identity = identityOf(path);
    return identity && find(path, *identity);
}

void MediaProbeCache::store(const QString& path, const Identity& identity, MediaOutputSource source) {
    // Removing the old entry first means that replacing a path in a full list evicts no other
    // file. Otherwise the oldest stored entry goes; lookups do not reorder.
    m_entries.removeIf([&path](const Entry& entry) { return entry.path == path; });
    if (m_entries.size() >= kCapacity)
        m_entries.removeFirst();
    m_entries.append({path, identity, std::move(source)});
}

} // namespace korvel
