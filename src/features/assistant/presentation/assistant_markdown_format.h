#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// An assistant answer as rich text for a read-only text view.
class AssistantMarkdownFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString html(const QString& text, const QString& boldColor, const QString& codeBackground) const;
};

} // namespace korvel
