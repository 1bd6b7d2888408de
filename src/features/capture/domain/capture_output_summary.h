#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

// The card's icon; `ask` means the user chooses before downloading.
enum class CaptureOutputKind { video, audio, ask };

QString toString(CaptureOutputKind kind);
std::optional<CaptureOutputKind> captureOutputKindFromString(const QString& name);

// One card of the popup: format and quality, then codecs, subtitles and folder.
struct CaptureOutputLine {
    QString title;
    QString detail;
    CaptureOutputKind kind = CaptureOutputKind::video;

    Json toWire() const;
    // None unless the value is a map of three texts with a known kind.
    static std::optional<CaptureOutputLine> fromWire(const Json& value);
    bool operator==(const CaptureOutputLine&) const = default;
};

// What a popup download of a copied link would produce, by site, as the
// main window sends it to the popup.
struct CaptureOutputSummary {
    CaptureOutputLine fallback;
    // Platform names in insertion order; a later line of a name replaces it in place.
    std::vector<std::pair<QString, CaptureOutputLine>> byPlatform;
    QString chooseLabel;

    void setLine(const QString& platform, CaptureOutputLine line);
    // The line of the platform, else the fallback.
    const CaptureOutputLine& lineFor(const QString& platform) const;
    Json toWire() const;
    static std::optional<CaptureOutputSummary> fromWire(const Json& value);
    // Two summaries are the same when their wire texts are.
    bool operator==(const CaptureOutputSummary& other) const;
};

} // namespace korvel
