#pragma once

#include "features/url_intake/domain/format_default_writes.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

// The settings' own write path, with the state it shows and the count of
// the writes it refused so far.
class SettingsWritePath {
public:
    virtual ~SettingsWritePath() = default;

    virtual const SettingsState& state() const = 0;
    virtual int saveFailedMarker() const = 0;
    virtual QCoro::Task<> write(FormatDefaultWrite write) = 0;
};

// The settings' write path as it is when asked; none once the settings are gone.
class SettingsWritePaths {
public:
    virtual ~SettingsWritePaths() = default;

    virtual std::shared_ptr<SettingsWritePath> current() const = 0;
};

} // namespace korvel
