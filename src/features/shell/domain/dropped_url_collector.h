#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

// What a drop held, as the drop intake counts it.
struct DroppedItemsSummary {
    int supportedItems = 0;
    int skippedItems = 0;
    int unusableItems = 0; // supported kinds that could not be used; part of skippedItems
    QString text;          // link items and list file contents in drop order, one per line
    bool operator==(const DroppedItemsSummary&) const = default;
};

struct DroppedListReaders {
    // Length in bytes of a regular file; throws for anything else.
    std::function<qint64(const QString& path)> length;
    // The file as UTF-8 text, at most `limit` bytes; throws for anything else.
    std::function<QString(const QString& path, qint64 limit)> text;
};

inline constexpr int maxDroppedItems = 100;
inline constexpr qint64 maxDroppedListBytes = 1048576;

// The readers of the file system. Only regular files are opened (a FIFO or a
// device is refused before it is opened), no more than the limit is read, and
// text that is not valid UTF-8 is refused.
DroppedListReaders fileSystemDroppedListReaders();

// A dropped "file://" address as the path of its file (its name decoded as
// Qt decodes names, not UTF-8 or not); any other item unchanged.
QString droppedItemPath(const QString& item);

// Collects the links, ".txt" list files and their "file://" addresses of a drop; reads run on a worker
// thread, one after the other, in drop order.
QCoro::Task<DroppedItemsSummary> collectDroppedUrlText(QStringList paths,
                                                       DroppedListReaders readers = fileSystemDroppedListReaders());

} // namespace korvel
