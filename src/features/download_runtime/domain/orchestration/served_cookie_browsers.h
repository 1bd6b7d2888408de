#pragma once

#include <QString>
#include <optional>

namespace korvel {

// The browser whose cookies served the extraction of a URL, while that
// extraction is fresh; a start that brings no cookies reads the same browser.
class ServedCookieBrowsers {
public:
    virtual ~ServedCookieBrowsers() = default;
    virtual std::optional<QString> browserFor(const QString& url) const = 0;
};

} // namespace korvel
