#pragma once

#include "support/local_http_server.h"

#include <QString>

#include <functional>
#include <memory>

namespace korvel::bench {

// Where a download benchmark reads from: the base URL in KORVEL_BENCH_SERVER
// (a separate server, an nginx say, that serves the benchmark's paths with
// the same sizes) or, without it, a server in this process that `serve` sets
// up. A separate server keeps the serving side's work out of the measured
// process; each benchmark checks every output's size, so a server that
// serves something else fails it.
class BenchServer final {
public:
    explicit BenchServer(const std::function<void(test::LocalHttpServer&)>& serve)
        : m_base(qEnvironmentVariable("KORVEL_BENCH_SERVER"))
    {
        while (m_base.endsWith(QLatin1Char('/')))
            m_base.chop(1);
        if (m_base.isEmpty()) {
            m_local = std::make_unique<test::LocalHttpServer>();
            serve(*m_local);
            m_local->start();
            m_base = m_local->baseUrl();
        }
    }

    QString url(const QString& path) const { return m_base + path; }
    bool inProcess() const { return m_local != nullptr; }

private:
    QString m_base;
    std::unique_ptr<test::LocalHttpServer> m_local;
};

} // namespace korvel::bench
