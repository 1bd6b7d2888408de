#pragma once

#include "core/auth/cookie_lease_file.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// What a rebuilt plan reads of the user's choices as the row starts.
class DownloadPlanChoices {
public:
    virtual ~DownloadPlanChoices() = default;
    virtual SettingsState settings() const = 0;
    // The active preset as the user may have edited it; none (or a throw) counts as no preset.
    virtual std::optional<FormatPresetExtended> activePreset() const = 0;
};

// How a restarted row signs in to its site.
class DownloadPlanCookies {
public:
    virtual ~DownloadPlanCookies() = default;
    // A fresh cookie file for the URL, kept while the lease is held; an
    // empty lease when there is none. May throw CookieSnapshotTimedOut.
    virtual QCoro::Task<CookieLease> cookiesFileForUrl(QString url) const = 0;
    // The browser whose profile cookies are read; none when no browser is chosen.
    virtual std::optional<QString> cookiesFromBrowser() const = 0;
};

// Whether a gallery row's saved plan can be read by this version.
class GalleryPlanCheck {
public:
    virtual ~GalleryPlanCheck() = default;
    virtual bool isReadable(const DownloadEntity& row) const = 0;
};

// Where the builder tells what it went without.
class DownloadPlanLog {
public:
    virtual ~DownloadPlanLog() = default;
    virtual void debug(const QString& line) const = 0;
};

} // namespace korvel
