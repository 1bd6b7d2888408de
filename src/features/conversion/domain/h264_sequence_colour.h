#pragma once

#include <QByteArray>
#include <optional>

namespace korvel {

// What an H.264 sequence parameter set tells of its pictures' depth and
// colour: the luma bit depth and, where its usability information carries
// a colour description, the primaries and transfer codes.
struct H264SequenceColour {
    quint32 lumaDepth = 8;
    std::optional<quint32> primaries;
    std::optional<quint32> transfer;

    bool operator==(const H264SequenceColour&) const = default;
};

// `nal`: one sequence parameter set NAL unit, its header byte first; none
// for another unit or one cut short.
std::optional<H264SequenceColour> readH264SequenceColour(const QByteArray& nal);

} // namespace korvel
