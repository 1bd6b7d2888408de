#pragma once

#include <QDateTime>
#include <QString>

namespace korvel {

// A page in the browser's history or bookmarks.
struct BrowserListEntry {
    QString url;
    QString title;
    QDateTime at;

    bool operator==(const BrowserListEntry&) const = default;
};

} // namespace korvel
