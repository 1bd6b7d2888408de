#pragma once

#include <QString>

namespace korvel {

// What the application remembers of its last self-update install.
class UpdateInstallRecord {
public:
    virtual ~UpdateInstallRecord() = default;

    // An install of this version was handed off and did not take.
    virtual bool notAppliedFor(const QString& version) const = 0;
};

} // namespace korvel
