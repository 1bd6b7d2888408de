#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One entry of an open TikTok post's header menu.
class TikTokPostMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(tikTokPostMenuEntry)
    QML_UNCREATABLE("Made by the post detail")
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    QString name;
    QString icon;
    QString label;
    bool enabled = true;
    bool operator==(const TikTokPostMenuEntry&) const = default;
};

} // namespace korvel
