#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The built brand as the views read it: the product name and the artwork.
// The brand is fixed for the process, so every view shares one.
class AppBrand final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Brand)
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QUrl logoUrl READ logoUrl CONSTANT)
    Q_PROPERTY(QUrl logoMarkUrl READ logoMarkUrl CONSTANT)
    Q_PROPERTY(bool illustratedSetup READ illustratedSetup CONSTANT)
public:
    explicit AppBrand(QObject* parent = nullptr);

    QString name() const { return m_name; }
    QUrl logoUrl() const { return m_logoUrl; }
    QUrl logoMarkUrl() const { return m_logoMarkUrl; }
    bool illustratedSetup() const { return m_illustratedSetup; }

private:
    QString m_name;
    QUrl m_logoUrl;
    QUrl m_logoMarkUrl;
    bool m_illustratedSetup = false;
};

} // namespace korvel
