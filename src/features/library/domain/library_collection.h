#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

// One library folder, as its library_collections row holds it.
struct LibraryCollection {
    QString id;
    std::optional<QString> parentId;
    QString name;
    QString nameKey;
    qint64 siblingPosition = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool operator==(const LibraryCollection&) const = default;
};

// The folder a download is saved into, and the collection whose folder it
// is; none for the Library Root or a folder that is no collection's.
struct LibraryDestination {
    QString path;
    std::optional<QString> collectionId;
    bool operator==(const LibraryDestination&) const = default;
};

// A collection planned by a flow and created when its first download starts.
struct LibraryProvisionalCollection {
    QString id;
    QString name;
    std::optional<QString> parentId;
    bool operator==(const LibraryProvisionalCollection&) const = default;
};

// A fresh collection id: "col_" and a random UUID.
QString newLibraryCollectionId();

} // namespace korvel
