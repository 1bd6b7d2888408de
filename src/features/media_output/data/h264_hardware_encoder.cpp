/*
 * Finds a hardware H.264 encoder by letting ffmpeg encode a short test picture with each
 * candidate, and remembers the answers. resolve() first waits for the stored switch, then tries
 * the candidates in order, passing over those that failed too often in real encodes. Callers
 * report such failures through recordFailure() or retire(), which steer later resolve() calls. The
 * coroutines check after a wait that the object still exists before they touch its members.
 */
#include "features/media_output/data/h264_hardware_encoder.h"

#include "core/logging/app_logger.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/domain/media_output_plan.h"

#include <QFileInfo>

namespace korvel {
namespace {
using namespace std::chrono_literals;
// Recorded failures after which resolve() no longer offers an encoder.
constexpr int kDroppedAfter = 2;
} // namespace

H264HardwareEncoder::H264HardwareEncoder(Environment environment)
    : m_environment(std::move(environment))
    , m_loaded(std::make_unique<Latch>()) {}

H264HardwareEncoder::~H264HardwareEncoder() = default;

// The hardware H.264 encoders that Debian's ffmpeg is built with; AMF is
// not among them, so testing it would only cost a failing run.
const QStringList& H264HardwareEncoder::candidates() {
    static const QStringList names{QStringLiteral("h264_nvenc"), QStringLiteral("h264_qsv")};
    return names;
}

QStringList H264HardwareEncoder::probeArguments(const QString& encoder) {
    QStringList args{
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
        QStringLiteral("error"),        QStringLiteral("-nostdin"),
        QStringLiteral("-f"),           QStringLiteral("lavfi"),
        QStringLiteral("-i"),           QStringLiteral("testsrc2=size=1280x720:rate=30:duration=1"),
        QStringLiteral("-map"),         QStringLiteral("0:v"),
        QStringLiteral("-c:0"),         encoder};
    // The test encode uses the plan's own hardware arguments, so an encoder that rejects them
    // fails here and not in a download.
    args << MediaOutputPlan::hardwareH264Arguments(encoder, 0, QStringLiteral("4.1"));
    // The null muxer's output on this system.
    args << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    return args;
}

QCoro::Task<> H264HardwareEncoder::loadSwitch() {
    // The first caller loads; callers that come during the load wait at the latch, and later ones
    // find it open.
    if (m_loadStarted) {
        co_await m_loaded->wait();
        co_return;
    }
    const Lifetime life(m_scope);
    m_loadStarted = true;
    if (!m_switchApplied && m_environment.loadSwitch) {
        try {
            const std::optional<bool> stored = co_await m_environment.loadSwitch();
            if (!life)
                co_return;
            // Tested again because applySwitch() may have run during the wait; its value wins over
            // the stored one.
            if (!m_switchApplied)
                m_switch = stored.value_or(false);
        } catch (...) {
            // An unreadable preference leaves the switch as it is.
        }
    }
    // Reached after a failed load too, or the callers waiting at the latch would never go on.
    m_loaded->open();
}

QCoro::Task<std::optional<QString>> H264HardwareEncoder::resolve(QString ffmpegPath) {
    const Lifetime life(m_scope);
    co_await loadSwitch();
    // Gone meanwhile: no hardware encoder is offered.
    if (!life || m_switch || !QFileInfo(ffmpegPath).isFile())
        co_return std::nullopt;
    // The order is the preference: h264_qsv is tested only when h264_nvenc is dropped or does not
    // work.
    for (const QString& encoder : candidates()) {
        if (m_failures.value(encoder) >= kDroppedAfter)
            continue;
        const bool works = co_await canEncode(ffmpegPath, encoder);
        if (!life)
            co_return std::nullopt;
        if (works)
            co_return encoder;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> H264HardwareEncoder::canEncode(QString ffmpegPath, QString encoder) {
    // The path is part of the key, so another ffmpeg gets a test of its own.
    const QString key = ffmpegPath + QLatin1Char('|') + encoder;
    if (const auto it = m_works.constFind(key); it != m_works.constEnd())
        co_return *it;
    const Lifetime life(m_scope);
    bool works = false;
    try {
        const ProcessResult result =
            co_await ProcessHelper::runDirectWithTimeout(ffmpegPath, probeArguments(encoder), 20s);
        works = result.exitCode == 0;
    } catch (const std::exception& error) {
        appLogger().debug(QStringLiteral("[H264HardwareEncoder] ") + encoder +
                          QStringLiteral(" probe threw: ") + QString::fromLocal8Bit(error.what()));
    }
    // With the object gone the result is still returned, but m_works must not be touched.
    if (!life)
        co_return works;
    // A probe that threw is kept as not working, just like one with a failing exit code, and is
    // not repeated for this path.
    m_works.insert(key, works);
    appLogger().info(QStringLiteral("[H264HardwareEncoder] ") + encoder + QLatin1Char(' ') +
                     (works ? QStringLiteral("works") : QStringLiteral("unavailable")));
    co_return works;
}

void H264HardwareEncoder::recordFailure(const QString& encoder) {
    const int count = m_failures.value(encoder) + 1;
    m_failures.insert(encoder, count);
    appLogger().warning(QStringLiteral("[H264HardwareEncoder] ") + encoder +
                        QStringLiteral(" failed a download encode (") + QString::number(count) +
                        QStringLiteral("); libx264 takes it"));
}

void H264HardwareEncoder::retire(const QString& encoder) {
    // Reaches the limit in one step; a failure recorded afterwards only counts on from there.
    m_failures.insert(encoder, kDroppedAfter);
    appLogger().warning(QStringLiteral("[H264HardwareEncoder] ") + encoder +
                        QStringLiteral(" stalled; libx264 takes every encode for the rest of this run"));
}

void H264HardwareEncoder::applySwitch(bool value) {
    // Set even when the value does not change, so that a load still under way cannot replace it.
    m_switchApplied = true;
    if (value == m_switch)
        return;
    m_switch = value;
    if (m_environment.storeSwitch)
        m_environment.storeSwitch(value);
}

} // namespace korvel
