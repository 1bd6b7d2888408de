#pragma once

#include "features/following/domain/followed_source.h"
#include "features/following/domain/subscription_auto_download.h"
#include "features/settings/domain/active_preset_state.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace korvel {

// The working copy of the watch settings of one source, made when the
// dialog opens from the source, the active preset state and the settings.
struct WatchSettingsDraft {
    SubscribedChannel source;
    ActivePresetState presets;
    QString downloadPath;
    bool autoStartDownloads = false;
    std::optional<SubscriptionAutoDownloadConfig> stored;
    SubscriptionWatchMode mode = SubscriptionWatchMode::notifyOnly;
    int lookbackHours = 24;
    FormatPresetExtended preset;
};

// What a dialog reads once when it opens.
struct WatchSettingsInputs {
    ActivePresetState presets;
    QString downloadPath;
    bool autoStartDownloads = false;
};

WatchSettingsDraft watchSettingsDraft(const SubscribedChannel& source, const ActivePresetState& presets,
                                      const QString& downloadPath, bool autoStartDownloads);

// What the dialog shows and saves, recomputed on every change of the draft.
struct WatchSettingsDerived {
    QString destination;
    QString presetId;
    SubscriptionAutoDownloadConfig candidate;
    std::optional<QString> validationCode;
    QStringList containers;
    QString container;
    QList<int> qualities;
    int quality = 0;
    // 24, 72, 168, and the draft's own value when it is none of these.
    QList<int> lookbacks;
};

WatchSettingsDerived deriveWatchSettings(const WatchSettingsDraft& draft, const QDateTime& now);

// Switching between video and audio starts from that type's first container.
void setWatchPresetAudioOnly(WatchSettingsDraft& draft, bool audioOnly);
// Quality 0 is the best available.
void setWatchPresetQuality(WatchSettingsDraft& draft, int quality);

QString autoConfigErrorKey(const QString& code);

} // namespace korvel
