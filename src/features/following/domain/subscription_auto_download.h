#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// What a followed source downloads its new uploads with: the whole format
// preset (so a later edit or deletion of the preset changes nothing), the
// folder and an optional library collection.
struct SubscriptionAutoDownloadConfig {
    QString presetId;
    Json preset = Json::object();
    QString destinationPath;
    std::optional<QString> collectionId;

    // A valid configuration from its stored JSON, else none; never throws.
    static std::optional<SubscriptionAutoDownloadConfig> tryParse(const std::optional<QString>& text);
    QString toJsonString() const;
    // "missing_preset", "interactive_preset_fallback", "invalid_destination" or none.
    std::optional<QString> validate() const;
    bool operator==(const SubscriptionAutoDownloadConfig&) const = default;
};

// Which uploads a source downloads by itself: those inside its look-back
// window of 1 to 720 hours, with whole days for uploads that carry only a date.
namespace SubscriptionAutoDownloadPolicy {
inline constexpr int kMinLookbackHours = 1;
inline constexpr int kMaxLookbackHours = 720;
// "missing_enable_timestamp", "invalid_lookback", "missing_config", the
// configuration's own code, or none.
std::optional<QString> validate(const std::optional<SubscriptionAutoDownloadConfig>& config,
                                const std::optional<QDateTime>& enabledAt, int lookbackHours);
// Midnight UTC of the time's UTC date.
QDateTime lookbackDayFloor(const QDateTime& time);
bool publishedWithinLookback(std::chrono::hours lookback, const QDateTime& now, const QDateTime& publishedAt);
} // namespace SubscriptionAutoDownloadPolicy

} // namespace korvel
