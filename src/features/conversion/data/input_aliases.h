#pragma once

#include <QString>
#include <memory>

namespace korvel {

class PathService;
struct ConversionConfig;

// ffmpeg and ffprobe get their paths as text, and a name that is not UTF-8
// has no text that reaches its file. Such an input is read through a link of
// its own in the private temporary folder, named after the input's bytes so that every
// run of the same input shares one link.
class InputAliases final {
public:
    explicit InputAliases(std::shared_ptr<const PathService> paths);

    // A path a tool can open for `path`: the path itself when its text names
    // the file, a link to the real entry when only its bytes do, and the path
    // unchanged when no entry answers to it.
    QString readable(const QString& path) const;
    // The configuration with each of its other inputs (appended files,
    // subtitles, watermark, LUT, overlay, split screen, cover, music) made
    // readable the same way.
    ConversionConfig readableInputs(ConversionConfig config) const;

private:
    std::shared_ptr<const PathService> m_paths;
};

} // namespace korvel
