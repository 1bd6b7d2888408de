#pragma once

#include <QString>
#include <functional>

namespace korvel {

// Turns a translation key into the text of the current language. The
// localization service installs its lookup at start-up; until then a key
// reads as itself.
using TranslationLookup = std::function<QString(const QString& key)>;
void setSettingsTranslationLookup(TranslationLookup lookup);
QString settingsText(const QString& key);

// The translated name of a media preference.
template <class E>
    requires requires(E value) { translationKey(value); }
QString displayName(E value) {
    return settingsText(translationKey(value));
}

} // namespace korvel
