#pragma once

#include <QJSValue>
#include <QObject>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

namespace korvel {

namespace AppGlobalBannerTone {
Q_NAMESPACE
QML_ELEMENT
enum Value { Warning, Error };
Q_ENUM_NS(Value)
} // namespace AppGlobalBannerTone

// Declared in display order: the stack sorts by it.
namespace AppGlobalBannerPriority {
Q_NAMESPACE
QML_ELEMENT
enum Value { Blocking, Connectivity, Advisory };
Q_ENUM_NS(Value)
} // namespace AppGlobalBannerPriority

// One full-width status strip of the shell.
struct AppGlobalBanner {
    using Tone = AppGlobalBannerTone::Value;
    using Priority = AppGlobalBannerPriority::Value;

    QString id;
    QString icon;
    QString message;
    Tone tone = AppGlobalBannerTone::Warning;
    Priority priority = AppGlobalBannerPriority::Advisory;
    QString actionLabel;
    std::function<void()> onAction;
};

// A banner as the stack draws it.
class AppGlobalBannerRow {
    Q_GADGET
    QML_VALUE_TYPE(appGlobalBannerRow)
    QML_UNCREATABLE("Made by the banner stack")
    Q_PROPERTY(QString bannerId MEMBER bannerId)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString message MEMBER message)
    // An AppGlobalBannerTone value.
    Q_PROPERTY(int tone MEMBER tone)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel)
    Q_PROPERTY(bool hasAction MEMBER hasAction)
public:
    QString bannerId;
    QString icon;
    QString message;
    int tone = AppGlobalBannerTone::Warning;
    QString actionLabel;
    bool hasAction = false;
    bool operator==(const AppGlobalBannerRow&) const = default;
};

// Orders banners by priority; banners of equal priority keep the caller's order.
std::vector<AppGlobalBanner> sortedBanners(std::vector<AppGlobalBanner> banners);

// The banners of the stack, sorted. The shell sets the whole list on every
// change as an array of {id, icon, message, tone, priority, actionLabel,
// onAction}; the stack draws `sorted`, a handful of rows replaced together.
class AppGlobalBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue banners READ banners WRITE setBanners NOTIFY bannersChanged)
    Q_PROPERTY(QList<korvel::AppGlobalBannerRow> sorted READ sorted NOTIFY bannersChanged)
    Q_PROPERTY(int count READ count NOTIFY bannersChanged)
public:
    explicit AppGlobalBannerModel(QObject* parent = nullptr);

    QJSValue banners() const { return m_source; }
    void setBanners(const QJSValue& banners);
    void setBanners(std::vector<AppGlobalBanner> banners);
    QList<AppGlobalBannerRow> sorted() const;
    int count() const { return int(m_banners.size()); }

    Q_INVOKABLE void triggerAction(int row);

Q_SIGNALS:
    void bannersChanged();

private:
    QJSValue m_source;
    std::vector<AppGlobalBanner> m_banners;
};

} // namespace korvel
