/*
 * Defines the data that describes a vault item: VaultMetadata for the download as a whole and one
 * VaultObjectManifestEntry for each encrypted file. VaultMoveService fills both while it moves a
 * download, and toJson turns them into one document. The enums name the part a file plays, the
 * state of an item and how far an operation got; toString gives their text forms.
 */
#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel::vault {

enum class VaultObjectRole { primary, sidecar, subtitle, thumbnail };
enum class VaultItemStatus { active, publicCopyDeleteFailed, restoreInterrupted };
// A move reaches objectsVerified once its objects have their final names and the folder is synced.
// It ends in committed, in needsAttention when a plain copy may remain, or in failedBeforeCommit
// when its objects were discarded.
enum class VaultOperationPhase { prepared, objectsVerified, commitStarted, committed, needsAttention, failedBeforeCommit };
QString toString(VaultObjectRole role);
QString toString(VaultItemStatus status);
QString toString(VaultOperationPhase phase);

struct VaultObjectManifestEntry {
    QString objectId;
    VaultObjectRole role = VaultObjectRole::primary;
    // The base name of the plain file it was made from.
    QString restoreName;
    std::optional<QString> mimeType;
    qint64 plainSizeBytes = 0;
    QString sha256;
    bool operator==(const VaultObjectManifestEntry&) const = default;
    Json toJson() const;
};

// What the vault remembers of a vaulted download. Stored only encrypted;
// every member is written, null included, in this order.
struct VaultMetadata {
    QString displayName;
    std::optional<QString> extension;
    std::optional<QString> mimeType;
    std::optional<QString> originalDirectory;
    std::optional<QString> url;
    std::optional<QString> sourceUrl;
    std::optional<QString> sourceKind;
    std::optional<QString> sourceId;
    std::optional<QString> sourceSelectionId;
    std::optional<QString> sourceCollectionUrl;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> uploader;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> platform;
    std::optional<QString> userNote;
    QStringList tags;
    std::optional<QString> playlistId;
    std::optional<QString> playlistTitle;
    std::optional<qint64> playlistIndex;
    std::optional<QString> chaptersJson;
    std::optional<qint64> duration;
    std::optional<qint64> viewCount;
    std::optional<QString> uploadDate;
    QStringList userPlaylistIds;
    std::optional<QString> sha256Primary;
    // Order matters: VaultMoveService copies the hash of the first entry into sha256Primary, and
    // operator== treats the same entries in another order as different metadata.
    QList<VaultObjectManifestEntry> objects;
    bool operator==(const VaultMetadata&) const = default;
    Json toJson() const;
};

} // namespace korvel::vault
