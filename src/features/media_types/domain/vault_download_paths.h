#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace korvel {

// Where one start saves, decided once at its entry from its own location and
// its base path: both without the vault marker (none when blank or the bare
// marker), and whether the start goes into the vault. The later steps of the
// start read it instead of asking the rules again.
struct StartDestination {
    std::optional<QString> ownLocation;
    std::optional<QString> basePath;
    bool intoVault = false;

    // The own location, else the base path: the folder of a start outside the vault.
    std::optional<QString> folder() const { return ownLocation ? ownLocation : basePath; }
    bool operator==(const StartDestination&) const = default;
};

// The save location by which a preset points at the vault, and the tests
// that tell whether a save path lies in the vault's inbox. Neutral, because
// the downloads, the presets and the vault all ask them.
namespace VaultDownloadDestination {
inline constexpr QLatin1StringView kMarker{"vault://downloads"};
bool isMarker(const std::optional<QString>& text);
// The text without the vault marker; none for the bare marker or a blank text.
std::optional<QString> normalizeRuntimeOverride(const std::optional<QString>& text);
// A start's own location when it is not blank, else its base path, is the marker.
bool targetsVault(const std::optional<QString>& ownLocation, const std::optional<QString>& basePath);
// Both texts without the marker, and whether the start they describe targets the vault.
StartDestination forStart(const std::optional<QString>& ownLocation, const std::optional<QString>& basePath);
// The path, made absolute and normalised, is the inbox folder or lies in it.
// A drive letter or a backslash in either text means Windows rules: either
// slash separates, and letters compare without regard to case.
bool isInboxPath(const QString& path, const QString& inboxDir);
// A segment "vault" directly followed by a segment "inbox", in any letter
// case, anywhere in the path: a test of the text, not of the real inbox.
bool looksLikeInboxPath(const QString& path);
} // namespace VaultDownloadDestination

} // namespace korvel
