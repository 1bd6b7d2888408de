#include "features/shell/domain/dropped_url_collector.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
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

[[noreturn]] void notRegular(const QString& path)
{
    throw std::runtime_error("not a regular file: " + path.toStdString());
}

qint64 regularFileLength(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    if (!S_ISREG(info.st_mode))
        notRegular(path);
    return qint64(info.st_size);
}

QString readUtf8Text(const QString& path, qint64 limit)
{
    // Non-blocking, so a FIFO that replaced the file since its length was
    // read cannot hold the read; the open file is checked again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

DroppedListReaders fileSystemDroppedListReaders() { return {regularFileLength, readUtf8Text}; }

QCoro::Task<DroppedItemsSummary> collectDroppedUrlText(QStringList paths, DroppedListReaders readers)
{
    DroppedItemsSummary summary;
    QStringList parts;
    for (const QString& item : paths) {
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
