/*
 * Turns vault metadata into JSON and the vault's enums into text. VaultMetadata::toJson writes its
 * own fields and then calls VaultObjectManifestEntry::toJson for each object, so one call yields
 * the complete nested document. The vaultJsonOf overloads settle how absence looks: an empty
 * optional becomes null, while a string list becomes an array even when it has no entries. A key
 * renamed here has to be renamed wherever the JSON is read.
 */
#include "features/vault/data/vault_metadata.h"

namespace korvel::vault {

namespace {

// An optional that holds an empty string becomes "" and not null, so "known to be empty" and "not
// known" stay apart. Being no template, this overload wins over the one below for optional text,
// which has to pass through std::string.
Json vaultJsonOf(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Serves the number fields. The test is on presence, not on value: a playlistIndex of 0 is written
// as 0, and an unset one as null.
template <class T>
Json vaultJsonOf(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json vaultJsonOf(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace

// The texts are literals of their own, so renaming an enumerator leaves the text in a manifest as
// it was.
QString toString(VaultObjectRole role) {
    switch (role) {
    case VaultObjectRole::primary:
        return QStringLiteral("primary");
    case VaultObjectRole::sidecar:
        return QStringLiteral("sidecar");
    case VaultObjectRole::subtitle:
        return QStringLiteral("subtitle");
    case VaultObjectRole::thumbnail:
        return QStringLiteral("thumbnail");
    }
    // Reached only by a value outside the enum, such as a cast integer, and gives a null QString.
    // With no default in the switch, compilers can warn when a new enumerator has no text.
    return {};
}

QString toString(VaultItemStatus status) {
    switch (status) {
    case VaultItemStatus::active:
        return QStringLiteral("active");
    case VaultItemStatus::publicCopyDeleteFailed:
        return QStringLiteral("publicCopyDeleteFailed");
    case VaultItemStatus::restoreInterrupted:
        return QStringLiteral("restoreInterrupted");
    }
    return {};
}

QString toString(VaultOperationPhase phase) {
    switch (phase) {
    case VaultOperationPhase::prepared:
        return QStringLiteral("prepared");
    case VaultOperationPhase::objectsVerified:
        return QStringLiteral("objectsVerified");
    case VaultOperationPhase::commitStarted:
        return QStringLiteral("commitStarted");
    case VaultOperationPhase::committed:
        return QStringLiteral("committed");
    case VaultOperationPhase::needsAttention:
        return QStringLiteral("needsAttention");
    case VaultOperationPhase::failedBeforeCommit:
        return QStringLiteral("failedBeforeCommit");
    }
    return {};
}

Json VaultObjectManifestEntry::toJson() const {
    Json entry = Json::object();
    entry["objectId"] = objectId.toStdString();
    entry["role"] = vault::toString(role).toStdString();
    entry["restoreName"] = restoreName.toStdString();
    entry["mimeType"] = vaultJsonOf(mimeType);
    entry["plainSizeBytes"] = plainSizeBytes;
    entry["sha256"] = sha256.toStdString();
    return entry;
}

Json VaultMetadata::toJson() const {
    Json m = Json::object();
    m["displayName"] = displayName.toStdString();
    m["extension"] = vaultJsonOf(extension);
    m["mimeType"] = vaultJsonOf(mimeType);
    m["originalDirectory"] = vaultJsonOf(originalDirectory);
    m["url"] = vaultJsonOf(url);
    m["sourceUrl"] = vaultJsonOf(sourceUrl);
    m["sourceKind"] = vaultJsonOf(sourceKind);
    m["sourceId"] = vaultJsonOf(sourceId);
    m["sourceSelectionId"] = vaultJsonOf(sourceSelectionId);
    m["sourceCollectionUrl"] = vaultJsonOf(sourceCollectionUrl);
    m["title"] = vaultJsonOf(title);
    m["description"] = vaultJsonOf(description);
    m["uploader"] = vaultJsonOf(uploader);
    m["thumbnailUrl"] = vaultJsonOf(thumbnailUrl);
    m["platform"] = vaultJsonOf(platform);
    m["userNote"] = vaultJsonOf(userNote);
    m["tags"] = vaultJsonOf(tags);
    m["playlistId"] = vaultJsonOf(playlistId);
    m["playlistTitle"] = vaultJsonOf(playlistTitle);
    m["playlistIndex"] = vaultJsonOf(playlistIndex);
    m["chaptersJson"] = vaultJsonOf(chaptersJson);
    m["duration"] = vaultJsonOf(duration);
    m["viewCount"] = vaultJsonOf(viewCount);
    m["uploadDate"] = vaultJsonOf(uploadDate);
    m["userPlaylistIds"] = vaultJsonOf(userPlaylistIds);
    m["sha256Primary"] = vaultJsonOf(sha256Primary);
    Json manifest = Json::array();
    // The array keeps the order of the list, so the first object stays first.
    for (const auto& entry : objects)
        manifest.push_back(entry.toJson());
    m["objects"] = std::move(manifest);
    return m;
}

} // namespace korvel::vault
