#pragma once

#include "core/platform/clock.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace korvel {

// Keeps a chosen setting in sight while its page settles: the first plain
// text on the page that reads the setting's name becomes the target, and
// the page scrolls so it sits a tenth of the view below the top. Each
// change of the page's size scrolls there again, until the person scrolls,
// the target goes, or 3 s have passed.
class SettingsRevealWalk final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each visit by SettingsScreenServices")
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
public:
    static constexpr std::chrono::seconds holdFor{3};
    static constexpr double fromTop = 0.1;

    explicit SettingsRevealWalk(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);

    bool holding() const { return !m_target.isNull(); }

    // Looks inside `page` only; true when a text matched and the flickable scrolled to it.
    Q_INVOKABLE bool reveal(QQuickItem* page, QQuickItem* flickable, const QString& label);
    // The page's content or view changed size.
    Q_INVOKABLE void follow();
    // The person scrolled: the page is theirs again.
    Q_INVOKABLE void drop();

    static QQuickItem* findText(QQuickItem* under, const QString& label);

Q_SIGNALS:
    void holdingChanged();

private:
    void scrollToTarget();

    std::shared_ptr<const Clock> m_clock;
    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_flickable;
    Instant m_deadline{};
};

} // namespace korvel
