/*
 * Finds out which video codecs this machine can decode in hardware by running ffmpeg on short
 * sample clips, and remembers the answer in the preferences. refresh is the entry point: it lets
 * one run proceed at a time, loads the stored switch and last result, and then has measure list
 * the decoders, try one clip per codec and store the outcome. applySwitch can turn the feature off
 * at any moment, even while a measurement is suspended, so the switch is checked again after the
 * waits. Errors while probing are logged and count as "not supported" or leave the previous result
 * standing.
 */
#include "core/media/device_playback.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/media/playback_preferences.h"
#include "core/utils/async/copied.h"
#include "core/utils/json_fields.h"
#include "core/utils/process/latch.h"
#include "core/utils/process/process_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

namespace korvel {
namespace {

using namespace std::chrono_literals;

constexpr auto kGpuProbeTimeLimit = 20s;
constexpr auto kSampleTimeLimit = 120s;
constexpr auto kListTimeLimit = 20s;

// The encoder and frame size of each sample clip, used when none is shipped.
QStringList sampleEncoding(const QString& sampleName) {
    if (sampleName.startsWith(QStringLiteral("av1")))
        return {QStringLiteral("testsrc2=size=7680x4320:rate=30"),
                QStringLiteral("libaom-av1"),
                QStringLiteral("-cpu-used"),
                QStringLiteral("8"),
                QStringLiteral("-usage"),
                QStringLiteral("realtime")};
    return {QStringLiteral("testsrc2=size=3840x2160:rate=30"),
            QStringLiteral("libvpx-vp9"),
            QStringLiteral("-deadline"),
            QStringLiteral("realtime"),
            QStringLiteral("-cpu-used"),
            QStringLiteral("8")};
}

} // namespace

DevicePlayback::DevicePlayback(Environment environment)
    : m_env(std::move(environment)) {}

DevicePlayback::~DevicePlayback() = default;

// The order matters, because measure tries only the first entry: a render node is preferred to an
// NVIDIA device.
QList<HardwareDecoder> DevicePlayback::presentHardwareDecoders() {
    QList<HardwareDecoder> decoders;
    const QStringList renderNodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    if (!renderNodes.isEmpty())
        decoders.append({QStringLiteral("vaapi"), QStringLiteral("/dev/dri/") + renderNodes.first()});
    if (QFile::exists(QStringLiteral("/dev/nvidia0")))
        decoders.append({QStringLiteral("cuda"), QStringLiteral("0")});
    return decoders;
}

QString DevicePlayback::privateScratchRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Stored with each result. The kernel version is part of it, so a kernel update makes the stored
// result invalid.
QString DevicePlayback::currentSystemVersion() {
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
}

// Asking for output in the decoder's own format keeps the frames in device memory, which
// hwdownload requires. If ffmpeg falls back to software decoding, the filter fails and so does the
// command, instead of reporting a success the hardware had no part in. The null output discards
// the frames.
QStringList DevicePlayback::gpuDecodeArguments(const QString& codec, const QString& input,
                                               const HardwareDecoder& decoder) {
    return {QStringLiteral("-hide_banner"),
            QStringLiteral("-loglevel"),
            QStringLiteral("error"),
            QStringLiteral("-nostdin"),
            QStringLiteral("-hwaccel"),
            decoder.method,
            QStringLiteral("-hwaccel_device"),
            decoder.device,
            QStringLiteral("-hwaccel_output_format"),
            decoder.method,
            QStringLiteral("-c:v"),
            codec,
            QStringLiteral("-i"),
            input,
            QStringLiteral("-vf"),
            QStringLiteral("hwdownload,format=nv12"),
            QStringLiteral("-f"),
            QStringLiteral("null"),
            QStringLiteral("-")};
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<QString> DevicePlayback::makeSampleClip(QString ffmpegPath, QString sampleName, QString folder) {
    const QString target = QDir(folder).filePath(sampleName);
    const QString shipped =
        QCoreApplication::applicationDirPath() + QStringLiteral("/assets/media_probe/") + sampleName;
    if (QFile::exists(shipped)) {
        // QFile::copy does not overwrite, so the folder must not already hold a file of this name.
        if (!QFile::copy(shipped, target))
            throw std::runtime_error("cannot copy the sample clip");
        co_return target;
    }
    const QStringList encoding = sampleEncoding(sampleName);
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),        QStringLiteral("-nostdin"),
                          QStringLiteral("-f"),           QStringLiteral("lavfi"),
                          QStringLiteral("-i"),           encoding[0],
                          QStringLiteral("-frames:v"),    QStringLiteral("1"),
                          QStringLiteral("-c:v"),         encoding[1]};
    arguments += encoding.mid(2);
    arguments.append(target);
    const ProcessResult result =
        co_await ProcessHelper::runDirectWithTimeout(ffmpegPath, arguments, kSampleTimeLimit);
    if (result.exitCode != 0)
        throw std::runtime_error("the sample clip could not be made");
    co_return target;
}

// The first caller does the work. Callers that arrive meanwhile wait on its latch and get its
// result, and the path they passed is not used.
QCoro::Task<DevicePlaybackSupport> DevicePlayback::refresh(std::optional<QString> ffmpegPath) {
    if (m_inFlight) {
        // The copy keeps the latch alive after the running call has reset m_inFlight.
        std::shared_ptr<Latch> running = m_inFlight;
        co_await running->wait();
        co_return copied(m_current);
    }
    auto latch = std::make_shared<Latch>();
    // Set before the first suspension, so an overlapping call finds it. Opening the latch depends
    // on refreshNow returning normally, which is why loadSwitch and measure keep their errors to
    // themselves.
    m_inFlight = latch;
    const DevicePlaybackSupport result = co_await refreshNow(std::move(ffmpegPath));
    // Cleared before the latch opens, so a waiter that calls refresh again at once starts a new
    // run instead of joining the finished one.
    m_inFlight.reset();
    latch->open();
    co_return result;
}

QCoro::Task<DevicePlaybackSupport> DevicePlayback::refreshNow(std::optional<QString> ffmpegPath) {
    loadSwitch();
    if (m_keepDeviceCodecOff) {
        m_current = {};
        m_measured = false;
        co_return copied(m_current);
    }
    // Without a path nothing is measured, and the last known result is returned.
    if (ffmpegPath && !ffmpegPath->isEmpty())
        co_await measure(*ffmpegPath);
    co_return copied(m_current);
}

void DevicePlayback::loadSwitch() {
    // Marked as loaded before the attempt, so preferences that fail to read are not tried again on
    // each refresh.
    if (std::exchange(m_switchLoaded, true))
        return;
    try {
        // A choice already made through applySwitch wins over the stored one.
        if (!m_switchApplied)
            m_keepDeviceCodecOff = m_env.preferences->getBool(kSwitchKey).value_or(false);
        // The stored result only fills a gap; it never replaces a measured one.
        if (!m_keepDeviceCodecOff && !m_measured && m_current == DevicePlaybackSupport{}) {
            if (auto last = lastFromPreferences())
                m_current = *last;
        }
    } catch (...) {
        // The probe still works without its stored values.
    }
}

std::optional<DevicePlaybackSupport> DevicePlayback::lastFromPreferences() const {
    const std::optional<QString> text = m_env.preferences->getString(kLastKey);
    if (!text)
        return std::nullopt;
    const Json stored = parseJsonLenient(text->toUtf8());
    // The contains test has to come before the lookup: on a const object, operator[] requires the
    // key to exist.
    if (!stored.is_object() || !stored.contains("os") || stored["os"] != m_env.systemVersion.toStdString())
        return std::nullopt;
    using JsonLenient::isTrue;
    return DevicePlaybackSupport{isTrue(stored, "mf"), isTrue(stored, "vp9_player"), isTrue(stored, "av1_player"),
                                 isTrue(stored, "vp9_gpu"), isTrue(stored, "av1_gpu_8k")};
}

// The keys must match those read in lastFromPreferences.
void DevicePlayback::store(const DevicePlaybackSupport& snapshot) {
    Json stored = Json::object();
    stored["os"] = m_env.systemVersion.toStdString();
    stored["mf"] = snapshot.mediaFoundation;
    stored["vp9_player"] = snapshot.vp9Player;
    stored["av1_player"] = snapshot.av1Player;
    stored["vp9_gpu"] = snapshot.vp9GpuUhd;
    stored["av1_gpu_8k"] = snapshot.av1Gpu8k;
    try {
        m_env.preferences->setString(kLastKey, QString::fromStdString(stored.dump()));
    } catch (...) {
        // The next start measures again.
    }
}

QCoro::Task<VideoDecoders> DevicePlayback::enumerateVideoDecoders(QString ffmpegPath) {
    const QList<HardwareDecoder> present = m_env.machineDecoders();
    // Without a device there is nothing to ask ffmpeg about, so no process is started.
    if (present.isEmpty())
        co_return VideoDecoders{};
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-hwaccels")};
    try {
        const ProcessResult result =
            co_await ProcessHelper::runDirectWithTimeout(ffmpegPath, arguments, kListTimeLimit);
        const QStringList methods = result.stdoutText.split(u'\n', Qt::SkipEmptyParts);
        for (const HardwareDecoder& decoder : present) {
            // Each method stands on a line of its own, so a whole-line comparison is enough and
            // passes over the heading. One shared method sets all three flags; what each codec can
            // really do is left to gpuDecodes.
            if (result.exitCode == 0 && methods.contains(decoder.method))
                co_return VideoDecoders{true, true, true};
        }
    } catch (...) {
        appLogger().debug(QStringLiteral("[DevicePlayback] hardware decoders not listed"),
                          LogError(std::current_exception()));
    }
    co_return VideoDecoders{};
}

QCoro::Task<> DevicePlayback::measure(QString ffmpegPath) {
    try {
        const VideoDecoders decoders = co_await enumerateVideoDecoders(ffmpegPath);
        // Decode results are kept per ffmpeg path, failures included. A later refresh with the
        // same path lists the decoders again but does not repeat the slow decoding.
        if (!m_gpu || m_gpu->ffmpegPath != ffmpegPath) {
            GpuResults gpu{ffmpegPath, false, false};
            const QList<HardwareDecoder> present = m_env.machineDecoders();
            if (decoders.mediaFoundation && !present.isEmpty()) {
                QElapsedTimer stopwatch;
                stopwatch.start();
                gpu.vp9 = co_await gpuDecodes(ffmpegPath, QStringLiteral("vp9"),
                                              QStringLiteral("vp9_2160.mp4"), present.first());
                gpu.av1 = co_await gpuDecodes(ffmpegPath, QStringLiteral("av1"),
                                              QStringLiteral("av1_4320.mp4"), present.first());
                m_probeMilliseconds = stopwatch.elapsed();
            }
            m_gpu = gpu;
        }
        // applySwitch may have run during the waits above. Its cleared result must not be
        // overwritten, but m_gpu stays for the next time the feature is on.
        if (m_keepDeviceCodecOff)
            co_return;
        m_current = DevicePlaybackSupport{decoders.mediaFoundation, decoders.vp9, decoders.av1, m_gpu->vp9,
                                          m_gpu->av1};
        m_measured = true;
        store(m_current);
        appLogger().info(QStringLiteral("[DevicePlayback] ") + m_current.toString());
    } catch (...) {
        appLogger().warning(QStringLiteral("[DevicePlayback] measurement failed: ") +
                            errorText(std::current_exception()));
    }
}

QCoro::Task<bool> DevicePlayback::gpuDecodes(QString ffmpegPath, QString codec, QString sampleName,
                                             HardwareDecoder decoder) {
    // Lives in the coroutine frame, so the folder is removed only after ffmpeg has finished with
    // the clip.
    QTemporaryDir folder(QDir(m_env.scratchRoot).filePath(QStringLiteral("decode-probe-XXXXXX")));
    bool decodes = false;
    try {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString sample = co_await m_env.provideSample(ffmpegPath, sampleName, folder.path());
        const QStringList arguments = gpuDecodeArguments(codec, sample, decoder);
        const ProcessResult result =
            co_await ProcessHelper::runDirectWithTimeout(ffmpegPath, arguments, kGpuProbeTimeLimit);
        // Anything thrown before this point leaves the answer at false.
        decodes = result.exitCode == 0;
    } catch (...) {
        appLogger().debug(QStringLiteral("[DevicePlayback] %1 GPU probe threw: %2")
                              .arg(codec, errorText(std::current_exception())));
    }
    co_return decodes;
}

void DevicePlayback::applySwitch(bool on) {
    // Stops a later loadSwitch from putting the stored value over this choice.
    m_switchApplied = true;
    // Turning the switch on clears the result at once; turning it off measures nothing by itself,
    // which is left to the next refresh.
    if (on) {
        m_current = {};
        m_measured = false;
    }
    if (on != m_keepDeviceCodecOff) {
        m_keepDeviceCodecOff = on;
        // If the write fails, the choice still holds in memory for this object.
        try {
            m_env.preferences->setBool(kSwitchKey, on);
        } catch (...) {
        }
    }
}

} // namespace korvel
