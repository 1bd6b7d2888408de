#pragma once

#include "features/settings/domain/format_preset.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace korvel {

// The settings side of the playlist sheet: the download folder and the
// dialogs that choose where and how its videos download.
class PlaylistSheetChoices {
public:
    using View = QPointer<QObject>;

    virtual ~PlaylistSheetChoices() = default;

    // The settings' download folder.
    virtual QString downloadPath() const = 0;
    // The folder picker at a start folder; none or blank when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString start) = 0;
    // The advanced download defaults over a preset; none when cancelled.
    virtual QCoro::Task<std::optional<FormatPresetExtended>>
    advancedDefaults(View view, FormatPresetExtended preset) = 0;
};

} // namespace korvel
