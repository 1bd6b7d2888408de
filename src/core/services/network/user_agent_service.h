#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <random>

namespace korvel {

// A desktop browser identity for the requests and command lines that pass
// one to a site, drawn uniformly from a fixed list.
class UserAgentService final {
public:
    UserAgentService();
    // For tests: a source of indexes in [0, count).
    explicit UserAgentService(std::function<int(int count)> draw);

    static const QStringList& userAgents();
    QString getRandomUserAgent();

private:
    std::function<int(int)> m_draw;
};

} // namespace korvel
