#pragma once

#include <QString>

namespace korvel {

// The desktop browser identity a request or a command line presents to a site.
class UserAgentSource {
public:
    virtual ~UserAgentSource() = default;
    virtual QString getRandomUserAgent() = 0;
};

} // namespace korvel
