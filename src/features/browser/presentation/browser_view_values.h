#pragma once

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// A medium found on the shown page, as the sniff panel lists it.
struct BrowserMediaItem {
    Q_GADGET
    QML_VALUE_TYPE(browserMediaItem)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString name MEMBER name)
    // "browser.mediaSniffVideo", "browser.mediaSniffAudio" or "browser.mediaSniffStream".
    Q_PROPERTY(QString kindKey MEMBER kindKey)
public:
    QString url;
    QString name;
    QString kindKey;

    bool operator==(const BrowserMediaItem&) const = default;
};

// A row of the history or bookmarks menu; `groupKey` names its day group.
struct BrowserPageRow {
    Q_GADGET
    QML_VALUE_TYPE(browserPageRow)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString groupKey MEMBER groupKey)
public:
    QString url;
    QString title;
    QString groupKey;

    bool operator==(const BrowserPageRow&) const = default;
};

} // namespace korvel
