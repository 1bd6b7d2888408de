/*
 * Turns setting values into short log text, admits or refuses a proxy URL before it is written,
 * and builds the list of setting keys once from the rows of keyList(), in their order.
 */
#include "features/settings/domain/settings_catalog.h"

namespace korvel {

namespace SettingText {
QString themeName(const ThemeMode& mode) {
    return toString(mode);
}
QString resolution(const int& height) {
    return height == 0 ? QStringLiteral("Unlimited") : QString::number(height) + u'p';
}
QString seconds(const int& value) {
    return QString::number(value) + u's';
}
QString megabytes(const int& value) {
    return QString::number(value) + QStringLiteral("MB");
}
QString bandwidthLimit(const int& kbps) {
    return kbps == 0 ? QStringLiteral("unlimited") : kilobytesPerSecond(kbps);
}
QString kilobytesPerSecond(const int& kbps) {
    return QString::number(kbps) + QStringLiteral(" KB/s");
}
QString countryOrAuto(const std::optional<QString>& country) {
    return country.value_or(QStringLiteral("auto"));
}
QString proxyConfigured(const std::optional<QString>& proxy) {
    return proxy ? QStringLiteral("configured") : QStringLiteral("disabled");
}
QString entryCount(const QStringList& entries) {
    return QString::number(entries.size()) + QStringLiteral(" entries");
}
} // namespace SettingText

namespace SettingRule {
std::optional<std::optional<QString>> proxyOrNone(const std::optional<QString>& url) {
    using Admitted = std::optional<std::optional<QString>>;
    // Blank input is handled before normalizeProxyUrl, so that a none from that call can only mean
    // refused text. std::in_place fills the outer optional with an inner none; a plain
    // std::nullopt would leave the outer one empty, which stands for invalid, and clearing the
    // proxy would be refused.
    if (!url || url->trimmed().isEmpty())
        return Admitted(std::in_place, std::nullopt);
    std::optional<QString> normalized = normalizeProxyUrl(url);
    if (!normalized)
        return std::nullopt;
    return Admitted(std::in_place, std::move(normalized));
}
} // namespace SettingRule

namespace Settings {

const QStringList& all() {
    static const QStringList keys = [] {
        QStringList result;
        for (const SettingRow& row : keyList())
            result.append(row.key);
        return result;
    }();
    return keys;
}

} // namespace Settings

} // namespace korvel
