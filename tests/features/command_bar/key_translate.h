/*
 * Gives tests a Translate that needs no installed texts, so expected strings can be written as
 * keys.
 */
#pragma once

#include "features/command_bar/domain/command_bar_rules.h"

namespace korvel::test {

// Texts as their keys, arguments appended: "key{count=2}".
inline Translate keyTranslate()
{
    return [](const QString& key, const QVariantMap& args) {
        if (args.isEmpty())
            return key;
        QStringList parts;
        // QVariantMap iterates in key order, so several arguments come out in a stable order.
        for (auto it = args.cbegin(); it != args.cend(); ++it)
            parts << it.key() + QLatin1Char('=') + it.value().toString();
        return key + QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    };
}

} // namespace korvel::test
