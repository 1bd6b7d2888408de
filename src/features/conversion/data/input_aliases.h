#pragma once

#include <QString>

namespace korvel {

// ffmpeg and ffprobe get their paths as text, and a name that is not UTF-8
// has no text that reaches its file. Such an input is read through a link of
// its own in a private folder, named after the input's bytes so that every
// run of the same input shares one link.
class InputAliases final {
public:
    explicit InputAliases(QString folder);

    // A path a tool can open for `path`: the path itself when its text names
    // the file, a link to the real entry when only its bytes do, and the path
    // unchanged when no entry answers to it.
    QString readable(const QString& path) const;

private:
    QString m_folder;
};

} // namespace korvel
