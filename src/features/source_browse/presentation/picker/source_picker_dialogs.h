#pragma once

#include "features/settings/domain/format_preset.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace korvel {

// The dialogs the picker opens over its own view.
class SourcePickerDialogs {
public:
    using View = QPointer<QObject>;

    virtual ~SourcePickerDialogs() = default;

    // The advanced download defaults over a preset; none when cancelled.
    virtual QCoro::Task<std::optional<FormatPresetExtended>>
    advancedDefaults(View view, FormatPresetExtended preset) = 0;
    // The TikTok download profile dialog for a creator's address; none when cancelled.
    virtual QCoro::Task<std::optional<TikTokDownloadOptions>>
    tiktokProfile(View view, QString url, TikTokDownloadOptions options) = 0;
    // Asks before unsaved choices are dropped; true to discard.
    virtual QCoro::Task<bool> confirmDiscard(View view) = 0;
};

} // namespace korvel
