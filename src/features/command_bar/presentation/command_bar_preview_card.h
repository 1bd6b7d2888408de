#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The clipboard video's card that stands in the bar's field: every text is
// ready to show; `shown` is false while the clipboard holds no preview.
class CommandBarPreviewCard {
    Q_GADGET
    QML_VALUE_TYPE(commandBarPreviewCard)
    QML_UNCREATABLE("Made by the command bar")
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString title MEMBER title)
    // The platform's icon name.
    Q_PROPERTY(QString platform MEMBER platform)
    Q_PROPERTY(QString siteLine MEMBER siteLine)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail)
    Q_PROPERTY(QString fallbackThumbnail MEMBER fallbackThumbnail)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
public:
    bool shown = false;
    QString title;
    QString platform;
    QString siteLine;
    QString thumbnail;
    QString fallbackThumbnail;
    QString accessibleName;
    bool operator==(const CommandBarPreviewCard&) const = default;
};

} // namespace korvel
