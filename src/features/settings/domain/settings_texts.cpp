/*
 * Keeps the translation lookup in a function-local static, built on first use and so ready even
 * during static initialization.
 */
#include "features/settings/domain/settings_texts.h"

namespace korvel {

namespace {
TranslationLookup& lookup() {
    static TranslationLookup instance;
    return instance;
}
} // namespace

void setSettingsTranslationLookup(TranslationLookup l) {
    lookup() = std::move(l);
}

QString settingsText(const QString& key) {
    return lookup() ? lookup()(key) : key;
}

} // namespace korvel
