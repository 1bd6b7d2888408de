#pragma once

#include <QString>
#include <QVariantMap>

namespace korvel {

// The application's text of a key with named arguments, as the option sheets show it.
QString optionSheetText(const QString& key, const QVariantMap& arguments);

} // namespace korvel
