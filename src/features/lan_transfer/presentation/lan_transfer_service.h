#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <stdexcept>

namespace korvel {

struct LanTransferSessionHandle {
    QString id;
    bool operator==(const LanTransferSessionHandle&) const = default;
};

// A session's latest report.
struct LanTransferState {
    // The session has ended: nothing more will change, so nobody asks again.
    bool finished = false;
    bool operator==(const LanTransferState&) const = default;
};

// The computer is not on exactly one Wi-Fi or wired network.
class LanTransferNoSingleNetwork final : public std::runtime_error {
public:
    LanTransferNoSingleNetwork()
        : std::runtime_error("not on a single local network") {}
};

// Sends finished downloads to another device on the local network. None is
// part of this application; one that plugs in must authenticate its peer.
class LanTransferService {
public:
    virtual ~LanTransferService() = default;
    // Throws LanTransferNoSingleNetwork, or anything else on other failures.
    virtual QCoro::Task<LanTransferSessionHandle> start(QList<qint64> downloadIds) = 0;
    virtual QCoro::Task<LanTransferState> status(LanTransferSessionHandle session) = 0;
    virtual QCoro::Task<> end(LanTransferSessionHandle session) = 0;
    virtual int activeSessionCount() const = 0;
};

} // namespace korvel
