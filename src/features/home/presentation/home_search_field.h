#pragma once

#include "features/home/domain/download_search_field.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The manager's search field as the toolbar sets it up: its hint, whether it
// stays open, its open width and height, and its glyph's size in the dark
// theme.
class HomeSearchField {
    Q_GADGET
    QML_VALUE_TYPE(homeSearchField)
    QML_UNCREATABLE("Made by the download manager")
    Q_PROPERTY(QString hintKey MEMBER hintKey)
    Q_PROPERTY(bool alwaysExpanded MEMBER alwaysExpanded)
    Q_PROPERTY(int expandedWidth MEMBER expandedWidth)
    Q_PROPERTY(int height MEMBER height)
    Q_PROPERTY(int darkIconSize MEMBER darkIconSize)
public:
    HomeSearchField() = default;
    explicit HomeSearchField(const DownloadSearchFieldConfig& config)
        : hintKey(config.hintKey)
        , alwaysExpanded(config.alwaysExpanded)
        , expandedWidth(config.expandedWidth)
        , height(config.height)
        , darkIconSize(config.darkIconSize)
    {
    }
    QString hintKey;
    bool alwaysExpanded = false;
    int expandedWidth = 0;
    int height = 0;
    int darkIconSize = 18;
    bool operator==(const HomeSearchField&) const = default;
};

} // namespace korvel
