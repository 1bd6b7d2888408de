#include "features/conversion/domain/h264_sequence_colour.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvel {
namespace {

// The bits of a parameter set's payload. Reading past the end yields zeros
// and marks the read as failed.
class Bits {
public:
    explicit Bits(QByteArray bytes)
        : m_bytes(std::move(bytes)) {}

    quint32 take(int count) {
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= m_bytes.size() * 8) {
                m_failed = true;
                return 0;
            }
            value = (value << 1) | ((quint8(m_bytes[m_at / 8]) >> (7 - m_at % 8)) & 1);
            ++m_at;
        }
        return value;
    }

    // Exp-Golomb codes, unsigned and signed.
    quint32 ue() {
        int zeros = 0;
        while (!m_failed && take(1) == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        return zeros ? (quint32(1) << zeros) - 1 + take(zeros) : 0;
    }

    qint64 se() {
        const quint32 code = ue();
        return code & 1 ? qint64(code / 2) + 1 : -qint64(code / 2);
    }

    bool ok() const { return !m_failed; }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

// The payload without the bytes that keep start codes out of it.
QByteArray payloadOf(const QByteArray& nal) {
    QByteArray payload;
    payload.reserve(nal.size());
    int zeros = 0;
    for (qsizetype i = 1; i < nal.size(); ++i) {
        const quint8 byte = quint8(nal[i]);
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        payload.append(char(byte));
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return payload;
}

void skipScalingList(Bits& bits, int size) {
    qint64 last = 8;
    qint64 next = 8;
    for (int i = 0; i < size && bits.ok(); ++i) {
        if (next != 0)
            next = (((last + bits.se()) % 256) + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// The profiles whose sets carry the chroma format and bit depths.
bool carriesDepth(quint32 profile) {
    constexpr std::array<quint32, 13> profiles{100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    return std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}

} // namespace

std::optional<H264SequenceColour> readH264SequenceColour(const QByteArray& nal) {
    if (nal.isEmpty() || (quint8(nal[0]) & 0x1F) != 7)
        return std::nullopt;
    Bits bits(payloadOf(nal));
    H264SequenceColour colour;
    const quint32 profile = bits.take(8);
    bits.take(16); // constraints and level
    bits.ue();     // the set's id
    if (carriesDepth(profile)) {
        const quint32 chroma = bits.ue();
        if (chroma == 3)
            bits.take(1);
        colour.lumaDepth = bits.ue() + 8;
        bits.ue(); // chroma depth
        bits.take(1);
        if (bits.take(1)) {
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i) {
                if (bits.take(1))
                    skipScalingList(bits, i < 6 ? 16 : 64);
            }
        }
    }
    bits.ue(); // frame number length
    const quint32 orderType = bits.ue();
    if (orderType == 0) {
        bits.ue();
    } else if (orderType == 1) {
        bits.take(1);
        bits.se();
        bits.se();
        const quint32 cycle = bits.ue();
        if (cycle > 255)
            return std::nullopt;
        for (quint32 i = 0; i < cycle; ++i)
            bits.se();
    }
    bits.ue();    // reference frames
    bits.take(1); // gaps allowed
    bits.ue();    // width in macroblocks
    bits.ue();    // height in map units
    if (!bits.take(1))
        bits.take(1); // adaptive frame and field
    bits.take(1);     // direct 8x8 inference
    if (bits.take(1)) {
        for (int i = 0; i < 4; ++i)
            bits.ue(); // cropping
    }
    if (bits.take(1)) {
        if (bits.take(1) && bits.take(8) == 255)
            bits.take(32); // sample aspect ratio
        if (bits.take(1))
            bits.take(1); // overscan
        if (bits.take(1)) {
            bits.take(4); // video format and full range
            if (bits.take(1)) {
                colour.primaries = bits.take(8);
                colour.transfer = bits.take(8);
                bits.take(8);
            }
        }
    }
    if (!bits.ok())
        return std::nullopt;
    return colour;
}

} // namespace korvel
