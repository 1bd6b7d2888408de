#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Tier heights: 144, 240, 360, 480, 720, 1080, 1440, 2160, 4320.
bool isResolutionTierHeight(int height);
// "8K", "4K", "1080p"; empty below 1.
QString resolutionTierLabelForHeight(int height);
// The tier a format note names ("720p60" gives 720), or none.
std::optional<int> sourceResolutionTierHeight(const std::optional<QString>& note);
int resolutionTierHeight(int width, int height, bool trustSourceLabel, const std::optional<QString>& formatNote);
// The highest tier the stream fills, or 0.
int deliveredResolutionTierHeight(int width, int height);
// The label with its tier lowered to the delivered one; none when the label
// stands (no tier in it, or the delivered tier is not lower).
std::optional<QString> qualityLabelForDeliveredStream(const QString& label, int width, int height);

} // namespace korvel
