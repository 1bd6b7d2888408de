#pragma once

#include "features/media_output/data/media_output_delivery_ports.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/domain/media_source_bundle.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class ProcessWorkAdmissionGate;

// What the media output step of one finished download needs.
struct MediaOutputHandoff {
    QString ffmpegPath;
    QString ffprobePath;
    // The local chapter splitter of an edited collection.
    std::optional<QString> ytdlpPath;
    MediaOutputEnvironment environment;
    std::shared_ptr<ProcessWorkAdmissionGate> admissionGate;
    qint64 downloadId = 0;
    QString workspace;
    // The length the finished file must play besides what its container
    // declares (the extraction's), when known.
    std::optional<double> expectedSeconds;
    // The file as its transfer left it, before the tool's own steps rewrote
    // it (whose copy declares only what it holds): held to what it declares too.
    std::optional<QString> asTransferred;
    // Required: where the verified outputs go.
    std::shared_ptr<MediaOutputPublisher> publisher;
    // Required: a delivery nobody follows keeps the unwatched one.
    std::shared_ptr<MediaOutputDeliveryWatcher> watcher = std::make_shared<UnwatchedDelivery>();
};

// A finished file of the workspace, frozen as the bundle of its output, and
// the name its outputs are delivered under.
struct MediaFrozenOutput {
    MediaSourceBundle bundle;
    QString deliveredBaseName;
};

// What a delivery put into the save folder.
struct MediaDelivery {
    // The published path of the primary output.
    QString path;
    // This run's journal confirmed the published files by their fingerprints
    // as the verified outputs, and that verification already settles what an
    // integrity check of the primary file would look at, so the file needs
    // no probe of its own.
    bool verifiedCheckpoint = false;
};

// Whether verifying an output made from `bundle` against its plan leaves
// nothing for an integrity check of `output` to find: an audio output (the
// plan requires its audio stream and nothing else), a file no integrity rule
// looks at, or a video with both a picture and an audio track made from a
// source long enough that its verified length stays clear of the truncation
// floor. A chapter split, an audio file a video request became, a video
// without sound or of unknown or short length still needs the check (its
// audio rule asks the source, its floors read the file).
bool verificationSettlesIntegrity(const MediaSourceBundle& bundle, const QString& output);

// Freezes the file under a neutral name in the workspace (a title may hold
// anything a frozen name may not): its video (pictures aside) and audio
// streams are what the output keeps; a file without pictures is delivered as
// audio. Throws StateError when the file is outside the workspace, FormatError
// when it holds no media, DamagedMediaException when it plays less than it
// declares or than `expectedSeconds`, or when `asTransferred`, another
// entry than the file, plays less than it declares.
QCoro::Task<MediaFrozenOutput> freezeFinishedOutput(std::shared_ptr<MediaOutputService> prober, QString file,
                                                    QString workspace, MediaOutputRequest request,
                                                    std::optional<double> expectedSeconds = {},
                                                    std::optional<QString> asTransferred = {});

// Journals the bundle in the workspace and makes its outputs under the
// journal's lease: edited and split into chapters first when it asks for
// that, each chapter an item of its own; then records the verified outputs,
// announces the delivery into `saveFolder`, publishes and confirms it, in
// that order. A workspace whose journal already holds verified outputs
// delivers those; one whose delivery a crash cut short finishes it. Outputs
// are delivered as `deliveredBaseName` with their own extension.
QCoro::Task<MediaDelivery> deliverFrozenOutput(MediaOutputHandoff handoff, MediaFrozenOutput frozen,
                                               QString saveFolder);

// Both steps for a finished file of the workspace; the probe that freezes it
// runs on a short-lived service of its own.
QCoro::Task<MediaDelivery> deliverFinishedOutput(MediaOutputHandoff handoff, QString produced,
                                                 MediaOutputRequest request, QString saveFolder);

} // namespace korvel
