/*
 * Writes gzip-compressed tar files for tests through libarchive. The static functions of TarEntry
 * build entries with the type and mode that fit, and writeTarball puts them into the file in list
 * order, header first and then data.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

namespace korvel::test {

// One entry of a gzip tarball, written as given: names and link targets are
// not checked, so a test can make the hostile ones.
struct TarEntry {
    QString name;
    mode_t type = AE_IFREG;
    QByteArray data;
    QString linkTarget;
    int mode = 0644;

    static TarEntry file(QString name, QByteArray data, int mode = 0644) {
        return {std::move(name), AE_IFREG, std::move(data), {}, mode};
    }
    static TarEntry folder(QString name) { return {std::move(name), AE_IFDIR, {}, {}, 0755}; }
    static TarEntry link(QString name, QString target) {
        return {std::move(name), AE_IFLNK, {}, std::move(target), 0777};
    }
    // Has the type of a regular file; writeTarball knows it as a hard link by its non-empty
    // target.
    static TarEntry hardLink(QString name, QString target) {
        return {std::move(name), AE_IFREG, {}, std::move(target), 0644};
    }
    static TarEntry fifo(QString name) { return {std::move(name), AE_IFIFO, {}, {}, 0644}; }
};

inline void writeTarball(const QString& path, const QList<TarEntry>& entries) {
    archive* out = archive_write_new();
    archive_write_set_format_pax_restricted(out);
    archive_write_add_filter_gzip(out);
    archive_write_open_filename(out, QFile::encodeName(path).constData());
    for (const TarEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        const QByteArray name = item.name.toUtf8();
        const QByteArray target = item.linkTarget.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_filetype(entry, item.type);
        archive_entry_set_perm(entry, item.mode);
        // The type is asked first, as a symlink has a target too and would otherwise be written as
        // a hard link.
        if (item.type == AE_IFLNK)
            archive_entry_set_symlink(entry, target.constData());
        else if (!item.linkTarget.isEmpty())
            archive_entry_set_hardlink(entry, target.constData());
        // The size goes into the header, which is written ahead of the data, so it must be set
        // before archive_write_header.
        archive_entry_set_size(entry, item.data.size());
        archive_write_header(out, entry);
        if (!item.data.isEmpty())
            archive_write_data(out, item.data.constData(), size_t(item.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes out the end of the archive and of the gzip stream.
    archive_write_close(out);
    archive_write_free(out);
}

} // namespace korvel::test
