/*
 * Finds out whether a hardware encoder really works by running a short ffmpeg encode and looking
 * at the exit code. Resolving walks the candidates for a software encoder and asks about one at a
 * time; each answer comes from a stored verdict, from a probe already running, or from a new
 * probe. The verdicts object is shared between probes and holds both the answers and the latches
 * that later askers wait on.
 */
#include "features/conversion/data/hw_encoder_probe.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_helper.h"
#include "features/conversion/domain/hw_encoder_rewrite.h"

namespace korvel {

// None means not probed yet, which differs from false, a probe that failed.
std::optional<bool> HwEncoderVerdicts::verdict(const QString& encoder) const {
    const auto found = m_works.constFind(encoder);
    return found == m_works.constEnd() ? std::nullopt : std::optional<bool>(*found);
}

void HwEncoderVerdicts::record(const QString& encoder, bool works) {
    m_works.insert(encoder, works);
}

// A null latch clears the entry.
void HwEncoderVerdicts::setInFlight(const QString& encoder, std::shared_ptr<Latch> latch) {
    if (latch)
        m_inFlight.insert(encoder, std::move(latch));
    else
        m_inFlight.remove(encoder);
}

HwEncoderProbe::HwEncoderProbe(QString ffmpegPath, std::shared_ptr<HwEncoderVerdicts> verdicts)
    : m_ffmpegPath(std::move(ffmpegPath))
    , m_verdicts(std::move(verdicts)) {}

// The candidates' order is the preference: the first that works wins and those after it are not
// probed.
QCoro::Task<std::optional<QString>> HwEncoderProbe::resolve(QString softwareEncoder) {
    const QStringList candidates = HwEncoderRewrite::candidatesFor(softwareEncoder);
    for (const QString& candidate : candidates) {
        const bool works = co_await canEncode(candidate);
        if (works)
            co_return candidate;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> HwEncoderProbe::canEncode(QString encoder) {
    // The coroutine's own reference keeps the verdicts alive across the waits, even if the probe
    // object goes away.
    const auto verdicts = m_verdicts;
    if (const auto known = verdicts->verdict(encoder))
        co_return *known;
    if (const auto running = verdicts->inFlight(encoder)) {
        co_await running->wait();
        co_return verdicts->verdict(encoder).value_or(false);
    }
    const auto latch = std::make_shared<Latch>();
    // Registered before the first suspension, so a second asker finds the latch and does not start
    // its own process.
    verdicts->setInFlight(encoder, latch);
    verdicts->countRun();
    bool works = false;
    const QStringList arguments{QStringLiteral("-hide_banner"),
                                QStringLiteral("-loglevel"),
                                QStringLiteral("error"),
                                QStringLiteral("-f"),
                                QStringLiteral("lavfi"),
                                QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=320x240:rate=10:duration=1"),
                                QStringLiteral("-c:v"),
                                encoder,
                                QStringLiteral("-f"),
                                QStringLiteral("null"),
                                QStringLiteral("NUL")};
    // A timeout, a missing executable or another exception leaves works false and is recorded like
    // a failed encode.
    try {
        const ProcessResult result =
            co_await ProcessHelper::runDirectWithTimeout(m_ffmpegPath, arguments, std::chrono::seconds(20));
        works = result.exitCode == 0;
    } catch (...) {
        appLogger().debug(QStringLiteral("[HwEncoderProbe] %1 probe threw: %2")
                              .arg(encoder, errorText(std::current_exception())));
    }
    // The verdict must be stored before the latch opens, since woken askers read it straight away
    // and take a missing one as false.
    verdicts->record(encoder, works);
    verdicts->setInFlight(encoder, nullptr);
    latch->open();
    appLogger().info(QStringLiteral("[HwEncoderProbe] %1 %2")
                         .arg(encoder, works ? QStringLiteral("works") : QStringLiteral("unavailable")));
    co_return works;
}

} // namespace korvel
