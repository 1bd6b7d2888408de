#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class Latch;

// Which hardware encoders passed their probe. One per process: an encoder is
// probed at most once, and a second asker joins a probe in flight.
class HwEncoderVerdicts final {
public:
    std::optional<bool> verdict(const QString& encoder) const;
    void record(const QString& encoder, bool works);
    std::shared_ptr<Latch> inFlight(const QString& encoder) const { return m_inFlight.value(encoder); }
    void setInFlight(const QString& encoder, std::shared_ptr<Latch> latch);
    int probeRuns() const { return m_probeRuns; }
    void countRun() { ++m_probeRuns; }

private:
    QHash<QString, bool> m_works;
    QHash<QString, std::shared_ptr<Latch>> m_inFlight;
    int m_probeRuns = 0;
};

// Finds a working hardware encoder for a software one by encoding a
// one-second test picture into nothing.
class HwEncoderProbe final {
public:
    HwEncoderProbe(QString ffmpegPath, std::shared_ptr<HwEncoderVerdicts> verdicts);

    // Never throws: every failed probe means unavailable.
    QCoro::Task<std::optional<QString>> resolve(QString softwareEncoder);
    QCoro::Task<bool> canEncode(QString encoder);

private:
    QString m_ffmpegPath;
    std::shared_ptr<HwEncoderVerdicts> m_verdicts;
};

} // namespace korvel
