#include "features/settings/presentation/settings_section.h"

#include "core/utils/enum_names.h"
#include "features/settings/domain/settings_texts.h"

namespace korvel {

namespace {
constexpr EnumNameTable<SettingsSection, 6> sectionNames{"general", "downloads", "files",
                                                  "player",  "browser",   "advanced"};
constexpr EnumNameTable<SettingsSection, 6> sectionKeys{"settingsSection.general",      "settingsSection.downloads",
                                                 "settingsSection.filesStorage", "settingsPlayer.cardTitle",
                                                 "settingsSection.browser",      "settings.sectionAdvanced"};
} // namespace

QString toString(SettingsSection section) {
    return enumName(sectionNames, section);
}
QString labelKey(SettingsSection section) {
    return enumName(sectionKeys, section);
}
QString label(SettingsSection section) {
    return settingsText(labelKey(section));
}

} // namespace korvel
