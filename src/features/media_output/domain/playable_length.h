#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

struct MediaOutputSource;

// Whether a media file holds what its container declares. A file cut short
// on the way (a server that ended the transfer early, a copy stopped half
// way) can keep a whole index at its head: it opens, and ffmpeg copies it
// without an error, so only its packets tell that its end is missing.
//
// The packets are read from a window before the declared end, and the first
// one of the file besides, so that a file whose tail cannot be reached is
// told from one that cannot be read at all. A complete file is seeked to its
// end through its index: the check reads its header and the last seconds of
// its media, whatever the file's size.
namespace PlayableLength {

// The seconds before the declared end whose packets are read.
inline constexpr double kTailWindowSeconds = 10.0;
// A shortfall up to the larger of these is the normal play of timestamps.
inline constexpr double kToleranceSeconds = 1.0;
inline constexpr double kToleranceShare = 0.02;

// What the container declares: where its timeline starts and how long it is.
struct Declared {
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
};

// The packets the tail probe read.
struct Packets {
    // Some packet was read at all (the first one of the file, at least).
    bool any = false;
    // The latest end (time plus duration) of a packet in the tail window.
    std::optional<double> tailEnd;
};

struct Shortfall {
    // The length the file should hold, in seconds.
    double expected = 0;
    // The length it holds, when the probe could tell.
    std::optional<double> held;
};

// Whether the container itself tells its length: an MP3 or a raw AAC stream
// has its length guessed from its bit rate, which a variable rate misleads.
bool declaresLength(const QString& formatName);
// What a probed file declares, when it declares a length.
std::optional<Declared> declaredOf(const MediaOutputSource& source);

// ffprobe's options before the input: the first packet and the packets from
// the window before `declared`'s end to the end of the file, as
// "time,duration" lines.
QStringList tailProbeOptions(const Declared& declared);
// Reads the lines of `tailProbeOptions`; `declared` tells the window.
Packets readTailPackets(const QString& output, const Declared& declared);

// Whether holding `held` seconds of `expected` is short beyond the tolerance.
bool fallsShort(double expected, double held);

// The shortfall of a file, or none: its longest stream's end
// (`longestStreamEnd`), the end of its last packet and, when known, the
// length the source was said to have (`sourceSeconds`) are held against the
// declared length. Packets that were never read tell nothing; a tail window
// without a packet while the file's head has some is a missing end.
std::optional<Shortfall> shortfallOf(const Declared& declared, std::optional<double> longestStreamEnd,
                                     const std::optional<Packets>& packets, std::optional<double> sourceSeconds);

// The failure text of a damaged file, the same on every route.
QString damagedReason(const Shortfall& shortfall);

} // namespace PlayableLength

} // namespace korvel
