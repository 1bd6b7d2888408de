#pragma once

#include "core/providers/state_notifier.h"
#include "features/settings/domain/platform_preference_records.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

struct PlatformPreferencesState {
    PlatformPreferenceMap preferences;
    bool operator==(const PlatformPreferencesState& other) const { return this == &other; }
};

// The remembered format choice of every site.
class PlatformPreferencesNotifier final : public StateNotifier<PlatformPreferencesState> {
    Q_OBJECT
public:
    explicit PlatformPreferencesNotifier(std::shared_ptr<PlatformPreferenceRecords> records,
                                         QObject* parent = nullptr);

    std::optional<PlatformQualityPreference> getPreference(VideoPlatform platform) const;
    // Remembers the choice stamped now; the embed-subtitles, automatic
    // subtitles, thumbnail file and remux fields are never taken from a
    // download. Never fails towards the caller; a technical stream is not
    // remembered.
    QCoro::Task<> savePreference(PlatformQualityPreference choice);

private:
    void load();

    std::shared_ptr<PlatformPreferenceRecords> m_records;
};

} // namespace korvel
