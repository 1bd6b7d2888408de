#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace korvel {

// Whether keyboard focus visuals are due: true after an ordinary key press,
// false after any pointer press. One per process; every QML engine reads the
// same instance.
class FocusVisible final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    static FocusVisible* instance();
    static FocusVisible* create(QQmlEngine*, QJSEngine*);

    bool value() const { return m_keyboard; }

Q_SIGNALS:
    void valueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusVisible(QObject* parent);
    void setKeyboard(bool keyboard);

    // Desktop focus highlighting is always the traditional mode, so the value
    // follows the keyboard flag alone; it starts true.
    bool m_keyboard = true;
};

} // namespace korvel
