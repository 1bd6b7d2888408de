#pragma once

#include <QString>
#include <optional>

namespace korvel::browser {

class Ed25519KorvelBrowserManifestVerifier;

inline constexpr auto kInventoryFileName = "korvel-browser-inventory.json";
inline constexpr auto kAttestationFileName = "korvel-browser-inventory.attestation.json";

// The lower-case hex SHA-256 of the release folder's inventory file, once
// its attestation is a signed envelope of exactly those bytes. Throws
// BrowserReleaseError.
QString authenticateInventory(const QString& releaseFolder,
                              const Ed25519KorvelBrowserManifestVerifier& verifier);

// The folder holds exactly the files the inventory lists, each with its size
// and digest, and the inventory belongs to this release. Synchronous file
// work for a worker thread; throws BrowserReleaseError.
void verifyExtractedInventory(const QString& releaseFolder, const QString& version,
                              std::optional<qint64> releaseSequence, const QString& attestedDigest);

// Both trees hold the same files (same relative paths, sizes and digests).
bool directoriesMatch(const QString& first, const QString& second);

} // namespace korvel::browser
