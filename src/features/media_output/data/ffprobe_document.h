#pragma once

#include "core/utils/json.h"
#include "core/utils/process/process_answer.h"

namespace korvel {

// ffprobe's JSON answer: one object with its streams and its format.
class FfprobeDocument final : public ProcessAnswer {
public:
    static bool isDocument(const Json& json);

    // ffprobe closes its root object only after it has closed its input, so
    // a whole document with streams and format leaves its run nothing to do
    // with the file: freeing and exiting take milliseconds more. A document
    // without them, as ffprobe prints when it fails, waits for the exit.
    bool complete(const QByteArray& stdoutSoFar) const override;
};

} // namespace korvel
