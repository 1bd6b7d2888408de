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

} // namespace korvel
