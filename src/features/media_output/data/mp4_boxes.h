#pragma once

#include <QByteArray>
#include <algorithm>
#include <optional>

// The boxes of an MP4 file's header and the big-endian fields inside them,
// read with every length checked against the bytes at hand.
namespace korvel::mp4 {

struct Box {
    QByteArray type;
    qsizetype data = 0;
    qsizetype end = 0;
};

// The boxes of bytes [begin, end), one at a time.
class Boxes {
public:
    Boxes(const QByteArray& bytes, qsizetype begin, qsizetype end)
        : m_bytes(bytes)
        , m_at(begin)
        , m_end(std::min(end, bytes.size())) {}

    // False at the end, or at a box that is no box or runs past the bytes at
    // hand: `broken` tells.
    bool next(Box& box) {
        if (m_at >= m_end)
            return false;
        if (m_end - m_at < 8)
            return fail();
        quint64 size = be(m_at, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (m_end - m_at < 16)
                return fail();
            size = be(m_at + 8, 8);
            header = 16;
        }
        if (size < quint64(header) || size > quint64(m_end - m_at))
            return fail();
        box = {m_bytes.mid(m_at + 4, 4), m_at + header, m_at + qsizetype(size)};
        m_at = box.end;
        return true;
    }

    bool broken() const { return m_broken; }

private:
    bool fail() {
        m_broken = true;
        return false;
    }

    quint64 be(qsizetype at, int length) const {
        quint64 value = 0;
        for (int i = 0; i < length; ++i)
            value = (value << 8) | quint8(m_bytes[at + i]);
        return value;
    }

    const QByteArray& m_bytes;
    qsizetype m_at;
    qsizetype m_end;
    bool m_broken = false;
};

// Big-endian fields of one box's payload; reading past its end fails.
class Fields {
public:
    Fields(const QByteArray& bytes, const Box& box)
        : m_bytes(bytes)
        , m_at(box.data)
        , m_end(box.end) {}

    std::optional<quint64> take(int length) {
        if (m_end - m_at < length)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < length; ++i)
            value = (value << 8) | quint8(m_bytes[m_at + i]);
        m_at += length;
        return value;
    }

    bool skip(qsizetype length) {
        if (m_end - m_at < length)
            return false;
        m_at += length;
        return true;
    }

    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_end - m_at; }

private:
    const QByteArray& m_bytes;
    qsizetype m_at;
    qsizetype m_end;
};

// The only child of `parent` of the given type, read from `offset` into its
// payload; none when there is none, more than one or a broken box.
std::optional<Box> childOf(const QByteArray& bytes, const Box& parent, const QByteArray& type,
                           qsizetype offset = 0);

// Where in its media a track's single edit starts, in the media's units: an
// edit list of one edit at the normal rate from a place inside the media.
// None for another edit list (a delay, several cuts, another rate).
std::optional<quint64> singleEditStart(const QByteArray& bytes, const Box& edts);

} // namespace korvel::mp4
