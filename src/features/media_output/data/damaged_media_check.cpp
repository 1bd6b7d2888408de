/*
 * Probes the last packets of a media file and throws when they show it shorter than declared or
 * expected. The declared length comes from the source first, since it shapes both the probe's
 * options and the reading of its answer; without one nothing is run. The shortfall's reason goes
 * to the log and into the exception alike.
 */
#include "features/media_output/data/damaged_media_check.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/process/process_errors.h"
#include "core/utils/process/process_helper.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/playable_length.h"

namespace korvel {

QCoro::Task<> refuseDamagedMedia(std::shared_ptr<MediaOutputService> prober, MediaOutputSource source,
                                 std::optional<double> expectedSeconds) {
    const std::optional<PlayableLength::Declared> declared = PlayableLength::declaredOf(source);
    if (!declared)
        co_return;
    const Caught<ProcessResult> read =
        co_await caught(prober->runFfprobe(PlayableLength::tailProbeOptions(*declared) << source.path));
    const std::exception_ptr failure = read.exceptionOrNull();
    // A stop must be sorted out first, because the next check takes any failure for a probe
    // without an answer and would let the file pass.
    if (errorIs<ProcessCancelledException>(failure) || errorIs<ProcessTerminationException>(failure))
        std::rethrow_exception(failure);
    // The failure test comes first, so dataOrThrow() is reached only with a result to read.
    if (read.isFailure() || read.dataOrThrow().exitCode != 0) {
        appLogger().debug(QStringLiteral("[Media output] Could not read the tail of ") + source.path
                          + QStringLiteral("; its length stays unchecked"));
        co_return;
    }
    const PlayableLength::Packets packets =
        PlayableLength::readTailPackets(read.dataOrThrow().stdoutText, *declared);
    const auto shortfall = PlayableLength::shortfallOf(*declared, std::nullopt, packets, expectedSeconds);
    if (!shortfall)
        co_return;
    const QString reason = PlayableLength::damagedReason(*shortfall);
    appLogger().warning(QStringLiteral("[Media output] ") + reason + QStringLiteral(": ") + source.path);
    throw DamagedMediaException(reason);
}

} // namespace korvel
