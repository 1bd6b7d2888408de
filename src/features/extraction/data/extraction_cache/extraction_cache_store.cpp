/*
 * Reads and replaces one whole UTF-8 text file, with the file work passed to runOnWorker and its
 * result awaited by the calling coroutine. Each job captures its own copy of the path, and of the
 * bytes when writing, so it does not touch the store object while it runs.
 */
#include "features/extraction/data/extraction_cache/extraction_cache_store.h"

#include "core/utils/files/worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace korvel {

FileExtractionCacheStore::FileExtractionCacheStore(QString path)
    : m_path(std::move(path))
{
}

QCoro::Task<std::optional<QString>> FileExtractionCacheStore::read()
{
    auto work = [path = m_path]() -> std::optional<QString> {
        QFile file(path);
        // A missing file has size 0 and is turned away by open(); one of exactly 64 MiB
        // (67,108,864 bytes) is still read, one byte more counts as nothing stored.
        if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(file.readAll());
    };
    auto reading = runOnWorker(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<bool> FileExtractionCacheStore::write(QString text)
{
    auto work = [path = m_path, bytes = text.toUtf8()]() {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A short write skips commit(), and QSaveFile then drops its temporary file, so the old
        // text stays.
        return file.write(bytes) == bytes.size() && file.commit();
    };
    auto writing = runOnWorker(std::move(work));
    co_return co_await std::move(writing);
}

} // namespace korvel
