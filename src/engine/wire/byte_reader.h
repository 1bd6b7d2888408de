#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::wire {

// Reads the little-endian layout from the front of a buffer. Every read checks
// the bytes left and throws WireError instead of reading past the end.
class ByteReader final {
public:
    ByteReader(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size) {}
    explicit ByteReader(std::string_view bytes)
        : ByteReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

    uint8_t u8();
    bool boolean() { return u8() != 0; }
    int32_t i32();
    uint32_t u32();
    int64_t i64();
    uint64_t u64();
    double f64();
    // UTF-8 text; the count is read as a signed number.
    std::string text();
    std::string byteList();
    bool present() { return boolean(); }
    // An element count whose elements take at least `minElementSize` bytes
    // each; a count the rest of the buffer cannot hold is refused before any
    // element is read, so a hostile count never drives a huge allocation.
    uint32_t count(size_t minElementSize);

    std::optional<std::string> optionalText();
    std::optional<uint32_t> optionalU32();
    std::optional<uint64_t> optionalU64();
    std::optional<int64_t> optionalI64();
    std::optional<int32_t> optionalI32();
    std::optional<double> optionalF64();

    size_t remaining() const { return m_size - m_pos; }
    size_t position() const { return m_pos; }

private:
    const uint8_t* take(size_t n);
    template <class T> T fixed();

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool isValidUtf8(std::string_view text);
// The text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

} // namespace korvel::wire
