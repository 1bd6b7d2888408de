#pragma once

#include "features/settings/domain/format_preset.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

// Adds the built-in presets missing from the stored list.
class BuiltinPresetsSeeder final {
public:
    explicit BuiltinPresetsSeeder(std::shared_ptr<PreferenceStore> store);
    // The number of built-ins added; nothing is written when none is missing.
    // Stored records are kept exactly as they are. A failing write throws.
    QCoro::Task<int> ensureSeeded();

private:
    std::shared_ptr<PreferenceStore> m_store;
};

// The object elements of the stored preset list; none when the text is not
// a JSON array (an absent or empty text is an empty list).
std::optional<QList<Json>> storedPresetRecords(const PreferenceStore& store);

// The presets the system offers: the readable stored records in order, the
// built-ins when none is readable. An unreadable record is left out (and
// left in the store), so it never hides the others.
QList<FormatPresetExtended> readAvailablePresets(const PreferenceStore& store);

// One stored record: the current form, or the older one without a schema version.
FormatPresetExtended presetFromPrefsRecord(const Json& record);
// The stable id of a record of the older form.
QString legacyPresetId(const Json& record);

// The older preset record, as the read-only list holder reads it.
struct FormatPreset {
    QString name;
    int maxResolution = 0;
    QString videoCodec;
    QString audioCodec;
    QString containerFormat;
    QString fpsPreference;
    QDateTime createdAt;

    // Strict: every member must be present with its type.
    static FormatPreset fromJson(const Json& json);
    Json toJson() const;
};

// The stored list read as older records; elements that do not read are left out.
QList<FormatPreset> readFormatPresets(const PreferenceStore& store);

} // namespace korvel
