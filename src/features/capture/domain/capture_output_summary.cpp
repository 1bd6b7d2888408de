/*
 * Turns the popup's output cards into JSON objects and back, and picks the card for a site. A
 * summary is read from the outside in: its fallback and label first, then each platform's line,
 * then the kind name inside each line. A bad fallback or label rejects the whole summary, while a
 * bad platform entry is left out alone. Equality uses the same JSON form, so a field missing from
 * toWire would also be ignored when summaries are compared.
 */
#include "features/capture/domain/capture_output_summary.h"

#include "core/utils/json_fields.h"

#include <algorithm>

namespace korvel {

QString toString(CaptureOutputKind kind)
{
    switch (kind) {
    case CaptureOutputKind::video:
        return QStringLiteral("video");
    case CaptureOutputKind::audio:
        return QStringLiteral("audio");
    case CaptureOutputKind::ask:
        return QStringLiteral("ask");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default case, a compiler can still warn when a new enumerator is not handled.
    return QStringLiteral("video");
}

std::optional<CaptureOutputKind> captureOutputKindFromString(const QString& name)
{
    // The match is exact, so "Audio" gives none. A new kind must join this list as well as
    // toString, or it could be written but not read back.
    for (const CaptureOutputKind kind : {CaptureOutputKind::video, CaptureOutputKind::audio, CaptureOutputKind::ask}) {
        if (toString(kind) == name)
            return kind;
    }
    return std::nullopt;
}

Json CaptureOutputLine::toWire() const
{
    Json wire = Json::object();
    wire["title"] = toStdString(title);
    wire["detail"] = toStdString(detail);
    wire["kind"] = toStdString(toString(kind));
    return wire;
}

std::optional<CaptureOutputLine> CaptureOutputLine::fromWire(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> title = JsonLenient::optionalText(value, "title");
    const std::optional<QString> detail = JsonLenient::optionalText(value, "detail");
    const std::optional<QString> kindName = JsonLenient::optionalText(value, "kind");
    // A missing kind and an unknown one both end up empty, so the check below rejects either.
    const std::optional<CaptureOutputKind> kind = kindName ? captureOutputKindFromString(*kindName) : std::nullopt;
    if (!title || !detail || !kind)
        return std::nullopt;
    return CaptureOutputLine{*title, *detail, *kind};
}

void CaptureOutputSummary::setLine(const QString& platform, CaptureOutputLine line)
{
    const auto existing = std::find_if(byPlatform.begin(), byPlatform.end(),
                                       [&platform](const auto& entry) { return entry.first == platform; });
    if (existing != byPlatform.end())
        existing->second = std::move(line);
    else
        byPlatform.emplace_back(platform, std::move(line));
}

const CaptureOutputLine& CaptureOutputSummary::lineFor(const QString& platform) const
{
    const auto found = std::find_if(byPlatform.begin(), byPlatform.end(),
                                    [&platform](const auto& entry) { return entry.first == platform; });
    // An empty name takes the fallback even if an entry is stored under an empty name. The result
    // refers into this summary, so a later setLine that grows the list can leave it dangling.
    return platform.isEmpty() || found == byPlatform.end() ? fallback : found->second;
}

Json CaptureOutputSummary::toWire() const
{
    Json platforms = Json::object();
    for (const auto& [platform, line] : byPlatform)
        platforms[toStdString(platform)] = line.toWire();
    Json wire = Json::object();
    wire["fallback"] = fallback.toWire();
    wire["byPlatform"] = std::move(platforms);
    wire["chooseLabel"] = toStdString(chooseLabel);
    return wire;
}

std::optional<CaptureOutputSummary> CaptureOutputSummary::fromWire(const Json& value)
{
    if (!value.is_object() || !value.contains("fallback") || !value.contains("chooseLabel"))
        return std::nullopt;
    const std::optional<CaptureOutputLine> fallback = CaptureOutputLine::fromWire(value.at("fallback"));
    const Json& chooseLabel = value.at("chooseLabel");
    if (!fallback || !chooseLabel.is_string())
        return std::nullopt;
    CaptureOutputSummary summary;
    summary.fallback = *fallback;
    summary.chooseLabel = jsonString(chooseLabel);
    // Without a byPlatform object the summary is still valid, and lineFor then gives the fallback
    // for every site.
    const auto platforms = value.find("byPlatform");
    if (platforms != value.end() && platforms->is_object()) {
        for (const auto& [platform, line] : platforms->items()) {
            if (const std::optional<CaptureOutputLine> parsed = CaptureOutputLine::fromWire(line))
                summary.setLine(toQString(platform), *parsed);
        }
    }
    return summary;
}

bool CaptureOutputSummary::operator==(const CaptureOutputSummary& other) const
{
    return toWire().dump() == other.toWire().dump();
}

} // namespace korvel
