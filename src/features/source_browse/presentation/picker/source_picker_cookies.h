#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

namespace korvel {

// Where the picker's probes read their cookies from, for its sign-in recovery.
class SourcePickerCookies {
public:
    virtual ~SourcePickerCookies() = default;

    // The browsers whose cookies can be read here: stored value and display name.
    virtual QList<QPair<QString, QString>> browsers() const = 0;
    // Stores the browser as the cookie source of the next probes.
    virtual QCoro::Task<> chooseBrowser(QString browser) = 0;
    // Drops the cookie file leased for an address.
    virtual void invalidateLease(const QString& url) = 0;
};

} // namespace korvel
