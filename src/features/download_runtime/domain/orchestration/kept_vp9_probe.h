#pragma once

#include <QCoroTask>

namespace korvel {

// Whether this device plays VP9 up to UHD without conversion, so that the
// universal playback profile may prefer VP9 above 1080 lines.
class KeptVp9Probe {
public:
    virtual ~KeptVp9Probe() = default;
    virtual QCoro::Task<bool> keepsVp9() = 0;
};

} // namespace korvel
