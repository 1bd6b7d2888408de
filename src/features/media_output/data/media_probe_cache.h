#pragma once

#include "features/media_output/domain/media_probe.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Probes of files that have not changed since, so a file probed when a
// download engine hands it over is not probed again when it is processed.
// A file counts as unchanged while its device, inode, size and modification
// and change times (in nanoseconds) stay the same; anything that writes it
// moves the change time. Main thread only.
class MediaProbeCache final {
public:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static constexpr qsizetype kCapacity = 32;

    // None when the file cannot be read (a probe then reports it).
    static std::optional<Identity> identityOf(const QString& path);

    std::optional<MediaOutputSource> find(const QString& path, const Identity& identity) const;
    // Whether a probe of the file as it is now is kept.
    bool keeps(const QString& path) const;
    // Replaces what was kept for `path`; the oldest entry goes past the capacity.
    void store(const QString& path, const Identity& identity, MediaOutputSource source);

private:
    struct Entry {
        QString path;
        Identity identity;
        MediaOutputSource source;
    };
    QList<Entry> m_entries;
};

} // namespace korvel
