#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// The Netscape cookie-file text the in-app browser holds for a URL, for a
// run that allows it and brings no cookies of its own; none when it holds
// nothing for it.
class InAppCookieTexts {
public:
    virtual ~InAppCookieTexts() = default;
    virtual QCoro::Task<std::optional<QString>> textFor(QString url) const = 0;
};

} // namespace korvel
