#pragma once

#include "features/home/presentation/update_install_record.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The install acknowledgement the preferences keep for the running version;
// without the preferences no install is known.
class PreferencesUpdateInstallRecord final : public UpdateInstallRecord {
public:
    PreferencesUpdateInstallRecord(std::weak_ptr<PreferenceStore> preferences, QString runningVersion);

    bool notAppliedFor(const QString& version) const override;

private:
    std::weak_ptr<PreferenceStore> m_preferences;
    QString m_runningVersion;
};

} // namespace korvel
