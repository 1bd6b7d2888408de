#pragma once

#include "core/services/network/user_agent_source.h"
#include "core/utils/random/random_source.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

// A desktop browser identity for the requests and command lines that pass
// one to a site, drawn uniformly from a fixed list.
class UserAgentService final : public UserAgentSource {
public:
    // Draws from the system's random numbers.
    UserAgentService();
    explicit UserAgentService(std::shared_ptr<RandomSource> random);

    static const QStringList& userAgents();
    QString getRandomUserAgent() override;

private:
    std::shared_ptr<RandomSource> m_random;
};

} // namespace korvel
