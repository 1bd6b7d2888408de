#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <vector>

namespace korvel {

// The histories that passed validation, kept as the SHA-256 of each
// revision's bytes. The validator looks at nothing but a revision, its
// predecessor and the lease's identity, so revisions whose bytes hash as
// those of a validated history, for the same identity and in the same
// places, get the same verdict again: a read parses and checks only what
// follows them. Bounded; the least recently used history goes first. Safe
// from any thread.
class CheckpointHistoryCache final {
public:
    struct Identity {
        QString stateDirectory;
        qint64 downloadId = 0;
        QString workspace;
        bool operator==(const Identity&) const = default;
    };
    static constexpr qsizetype kCapacity = 64;

    static CheckpointHistoryCache& instance();
    static QByteArray digestOf(const QByteArray& revision);

    // The digests of the validated history of `identity`, oldest first;
    // empty when none is known.
    std::vector<QByteArray> validated(const Identity& identity);
    // Replaces what is kept for `identity`; an empty history forgets it.
    void remember(const Identity& identity, std::vector<QByteArray> digests);

private:
    struct Entry {
        Identity identity;
        std::vector<QByteArray> digests;
    };
    QMutex m_mutex;
    QList<Entry> m_entries;
};

} // namespace korvel
