#pragma once

#include <QCoroTask>
#include <memory>

namespace korvel {

class MediaOutputService;
struct MediaOutputSource;

// Refuses a finished file that holds less than its container declares, or
// than `expectedSeconds` (the source's length, when known), with
// DamagedMediaException, before anything is made of it or delivered. A probe
// that cannot answer (it fails, times out or says too much) lets the file
// pass; a stop of the service propagates.
QCoro::Task<> refuseDamagedMedia(std::shared_ptr<MediaOutputService> prober, MediaOutputSource source,
                                 std::optional<double> expectedSeconds = {});

} // namespace korvel
