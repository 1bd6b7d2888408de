/*
 * Appends values to one contiguous buffer; every write ends in raw(), which checks the limit,
 * enlarges the buffer and copies. Length and capacity are int32_t, which is what keeps the total
 * below 2 GiB. Growing can move the buffer, so a pointer from data() or a view from bytes() holds
 * only until the next write.
 */
#include "engine/wire/byte_writer.h"

#include "engine/wire/wire_error.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace korvel::wire {

namespace {
uint8_t* reallocGrow(uint8_t* data, int32_t capacity) {
    return static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(capacity)));
}
} // namespace

ByteWriter::ByteWriter()
    : ByteWriter(static_cast<uint8_t*>(std::malloc(64)), 64, reallocGrow) {}

ByteWriter::ByteWriter(uint8_t* data, int32_t capacity, GrowFn grow)
    : m_data(data)
    , m_capacity(capacity)
    , m_grow(grow) {
    if (!m_data) {
        throw WireError("buffer allocation failed");
    }
}

ByteWriter::~ByteWriter() {
    // Only memory this class got from malloc or realloc is freed; a buffer that came with another
    // grow function is left to whoever supplied it.
    if (m_owned && m_grow == reallocGrow) {
        std::free(m_data);
    }
}

uint8_t* ByteWriter::release() {
    m_owned = false;
    return m_data;
}

void ByteWriter::raw(const void* bytes, size_t n) {
    constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (n > kMax - static_cast<size_t>(m_length)) {
        throw WireError("buffer would exceed 2 GiB");
    }
    const size_t needed = static_cast<size_t>(m_length) + n;
    if (needed > static_cast<size_t>(m_capacity)) {
        // Doubling keeps repeated small writes from growing the buffer each time. With capacity 64
        // and 60 bytes used, 10 more need 70 and give 128, while 200 more need 260, which exceeds
        // 128 and is taken as is.
        size_t next = static_cast<size_t>(m_capacity) * 2;
        if (next < needed) {
            next = needed;
        }
        if (next > kMax) {
            next = kMax;
        }
        uint8_t* grown = m_grow(m_data, static_cast<int32_t>(next));
        if (!grown) {
            throw WireError("buffer growth failed");
        }
        // Stored only after success, so a failed growth leaves the old pointer and capacity still
        // matching.
        m_data = grown;
        m_capacity = static_cast<int32_t>(next);
    }
    std::memcpy(m_data + m_length, bytes, n);
    m_length += static_cast<int32_t>(n);
}

void ByteWriter::text(std::string_view v) {
    // ByteReader::text() reads the length as int32_t, so a larger one would arrive negative and be
    // refused.
    if (v.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw WireError("text too long for the wire");
    }
    u32(static_cast<uint32_t>(v.size()));
    raw(v.data(), v.size());
}

void ByteWriter::textList(const std::vector<std::string_view>& values) {
    u32(static_cast<uint32_t>(values.size()));
    for (auto v : values) {
        text(v);
    }
}

} // namespace korvel::wire
