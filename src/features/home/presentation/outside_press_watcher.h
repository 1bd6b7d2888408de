#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Tells when a press lands anywhere in the window outside `target`, while
// `active`; the press itself goes on to wherever it landed.
class OutsidePressWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    using QObject::QObject;

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool active() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void targetChanged();
    void activeChanged();
    void pressedOutside();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_active = false;
};

} // namespace korvel
