#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Icon glyphs by their Material Icons names, drawn with Debian's Material
// Design Icons font; an unknown name draws nothing.
class MaterialGlyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    using QObject::QObject;
    static QString fontFamily() { return QStringLiteral("Material Design Icons"); }
    Q_INVOKABLE static QString glyph(const QString& name);
};

} // namespace korvel
