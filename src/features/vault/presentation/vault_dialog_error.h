#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace korvel::vault {

// The error line under a vault dialog's fields: a translation key with its
// parameters, or a refusal's code shown as it stands.
class VaultDialogError {
    Q_GADGET
    QML_VALUE_TYPE(vaultDialogError)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(bool translated MEMBER translated)
    // Named values for the text's placeholders, a map as L10n.tr.named takes it.
    Q_PROPERTY(QVariantMap arguments MEMBER arguments)
    Q_PROPERTY(bool shown READ shown)

public:
    QString key;
    bool translated = false;
    QVariantMap arguments;

    static VaultDialogError text(QString key, QVariantMap arguments = {}) {
        return {std::move(key), true, std::move(arguments)};
    }
    static VaultDialogError code(QString code) { return {std::move(code), false, {}}; }
    bool shown() const { return !key.isEmpty(); }
    bool operator==(const VaultDialogError&) const = default;
};

} // namespace korvel::vault
