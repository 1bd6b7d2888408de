#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Display names of languages, from Qt's own locale data.
class LocaleNameCatalogue {
public:
    virtual ~LocaleNameCatalogue() = default;
    // The name of the language in the language of the interface locale.
    virtual std::optional<QString> displayName(const QString& interfaceLocale, const QString& code) const;
    // The language's name in that language itself.
    virtual std::optional<QString> nativeName(const QString& code) const;
};

} // namespace korvel
