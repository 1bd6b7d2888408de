#include "features/shell/domain/dropped_url_collector.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/native_file_path.h"
#include "core/utils/files/worker.h"

#include <QFile>
#include <QStringDecoder>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

bool isLinkItem(const QString& item)
{
    return item.startsWith(QLatin1String("http://")) || item.startsWith(QLatin1String("https://"));
}

// The bytes a path names, whatever the bytes of its names; its own encoding
// when no entry answers, so the error names what was asked.
QByteArray nativeName(const QString& path)
{
    return native_file_path::bytesOf(path).value_or(QFile::encodeName(path));
}

[[noreturn]] void notRegular(const QString& path)
{
    throw std::runtime_error("not a regular file: " + path.toStdString());
}

qint64 regularFileLength(const QString& path)
{
    struct stat info {};
    if (::stat(nativeName(path).constData(), &info) != 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    if (!S_ISREG(info.st_mode))
        notRegular(path);
    return qint64(info.st_size);
}

QString readUtf8Text(const QString& path, qint64 limit)
{
    // Non-blocking, so a FIFO that replaced the file since its length was
    // read cannot hold the read; the open file is checked again.
    const int fd = ::open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        notRegular(path);
    QByteArray bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            throw std::runtime_error("cannot read " + path.toStdString());
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    if (bytes.size() > limit)
        throw std::runtime_error("grew beyond the limit: " + path.toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("not UTF-8 text: " + path.toStdString());
    return text;
}

// The reads as jobs for the worker, made outside the coroutine body.
std::function<qint64()> lengthJob(const DroppedListReaders& readers, const QString& path)
{
    return [reader = readers.length, path] { return reader(path); };
}

std::function<QString()> textJob(const DroppedListReaders& readers, const QString& path)
{
    return [reader = readers.text, path] { return reader(path, maxDroppedListBytes); };
}

} // namespace

QString droppedItemPath(const QString& item)
{
    if (!item.startsWith(QLatin1String("file://")))
        return item;
    // The file's own bytes, percent-encoded: a name that is not UTF-8 keeps
    // what tells it from its neighbours, which the readers find again.
    QByteArray path = item.mid(7).toUtf8();
    if (!path.startsWith('/'))
        path = path.mid(path.indexOf('/'));
    return QFile::decodeName(QByteArray::fromPercentEncoding(path));
}

DroppedListReaders fileSystemDroppedListReaders() { return {regularFileLength, readUtf8Text}; }

QCoro::Task<DroppedItemsSummary> collectDroppedUrlText(QStringList paths, DroppedListReaders readers)
{
    DroppedItemsSummary summary;
    QStringList parts;
    for (const QString& dropped : paths) {
        const QString item = droppedItemPath(dropped);
        const bool link = isLinkItem(item);
        if (!link && !item.toLower().endsWith(QLatin1String(".txt"))) {
            ++summary.skippedItems;
            continue;
        }
        if (summary.supportedItems >= maxDroppedItems) {
            ++summary.skippedItems;
            ++summary.unusableItems;
            continue;
        }
        ++summary.supportedItems;
        if (link) {
            parts.append(item);
            continue;
        }
        try {
            auto lengthOf = lengthJob(readers, item);
            const qint64 length = co_await runOnWorker(std::move(lengthOf));
            if (length > maxDroppedListBytes) {
                appLogger().warning(QStringLiteral("Dropped URL list is too large to read: ") + item);
                ++summary.skippedItems;
                ++summary.unusableItems;
                continue;
            }
            auto textOf = textJob(readers, item);
            const QString text = co_await runOnWorker(std::move(textOf));
            parts.append(text);
        } catch (...) {
            appLogger().warning(QStringLiteral("Could not read dropped URL list: ") + errorText(std::current_exception()));
            ++summary.skippedItems;
            ++summary.unusableItems;
        }
    }
    summary.text = parts.join(QLatin1Char('\n'));
    co_return summary;
}

} // namespace korvel
