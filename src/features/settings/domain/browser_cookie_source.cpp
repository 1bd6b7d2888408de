#include "features/settings/domain/browser_cookie_source.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
constexpr EnumNameTable<BrowserType, 8> browserNames{"chrome", "firefox", "edge",     "safari",
                                                     "brave",  "opera",   "chromium", "vivaldi"};
constexpr EnumNameTable<BrowserType, 8> browserLabels{
    "Google Chrome", "Firefox", "Microsoft Edge", "Safari", "Brave", "Opera", "Chromium", "Vivaldi"};
} // namespace

QString ytdlpName(BrowserType browser) {
    return enumName(browserNames, browser);
}
QString label(BrowserType browser) {
    return enumName(browserLabels, browser);
}

std::optional<BrowserType> browserTypeFromString(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return enumFromName<BrowserType>(browserNames, *text);
}

} // namespace korvel
