#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <cmath>

namespace korvel {

// One sidebar row.
struct StudioToolEntry {
    Q_GADGET
    QML_VALUE_TYPE(studioToolEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString nameKey MEMBER nameKey)
    Q_PROPERTY(QString descKey MEMBER descKey)
    Q_PROPERTY(QString guideKey MEMBER guideKey)
    Q_PROPERTY(QString configTitleKey MEMBER configTitleKey)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(bool built MEMBER built)
public:
    QString id;
    QString nameKey;
    QString descKey;
    QString guideKey;
    QString configTitleKey;
    QString icon;
    QColor color;
    bool built = false;
    bool operator==(const StudioToolEntry&) const = default;
};

// One sidebar category with its tools.
struct StudioCategoryEntry {
    Q_GADGET
    QML_VALUE_TYPE(studioCategoryEntry)
    Q_PROPERTY(QString titleKey MEMBER titleKey)
    Q_PROPERTY(QList<korvel::StudioToolEntry> tools MEMBER tools)
public:
    QString titleKey;
    QList<StudioToolEntry> tools;
    bool operator==(const StudioCategoryEntry&) const = default;
};

// A choice of a segmented control or a chip row: its value, its text and
// whether it is the one chosen. `label` is shown as it stands when `plain`,
// else it is a translation key.
struct StudioChoice {
    Q_GADGET
    QML_VALUE_TYPE(studioChoice)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool plain MEMBER plain)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString value;
    QString label;
    bool plain = false;
    bool selected = false;
    bool operator==(const StudioChoice&) const = default;
};

// A group of convert formats.
struct StudioFormatGroup {
    Q_GADGET
    QML_VALUE_TYPE(studioFormatGroup)
    Q_PROPERTY(QString titleKey MEMBER titleKey)
    Q_PROPERTY(QList<korvel::StudioChoice> formats MEMBER formats)
public:
    QString titleKey;
    QList<StudioChoice> formats;
    bool operator==(const StudioFormatGroup&) const = default;
};

namespace StudioValues {
// A choice whose label is a translation key.
inline StudioChoice keyed(QString value, QString key, bool selected) {
    return StudioChoice{std::move(value), std::move(key), false, selected};
}
// A panel's milliseconds as whole ones; what is not a number is 0.
inline qint64 wholeMs(double ms) {
    return std::isfinite(ms) ? qint64(std::llround(std::clamp(ms, -1e15, 1e15))) : 0;
}
} // namespace StudioValues

} // namespace korvel
