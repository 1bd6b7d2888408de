#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// The media library as a mixed batch Start files into it.
class MixedBatchLibrary {
public:
    virtual ~MixedBatchLibrary() = default;
    // Asks the user until the Library Root is confirmed (true) or they
    // decline; false where there is no library.
    virtual QCoro::Task<bool> ensureRootConfirmed() = 0;
    // The Library Root, or the folder of the default download collection
    // under it; throws when there is none.
    virtual QCoro::Task<QString> destination() = 0;
};

} // namespace korvel
