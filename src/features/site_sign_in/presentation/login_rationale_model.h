#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The explanation before a sign-in: why, and what is kept. Answered once.
class LoginRationaleModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in opener")
    Q_PROPERTY(QString properName READ properName CONSTANT)
public:
    explicit LoginRationaleModel(QString properName, QObject* parent = nullptr)
        : QObject(parent)
        , m_properName(std::move(properName))
    {
    }
    QString properName() const { return m_properName; }
    // "Continue" is true; "Not now" and closing are false.
    Q_INVOKABLE void answer(bool proceed)
    {
        if (m_answered)
            return;
        m_answered = true;
        Q_EMIT answered(proceed);
    }

Q_SIGNALS:
    void answered(bool proceed);

private:
    QString m_properName;
    bool m_answered = false;
};

} // namespace korvel
