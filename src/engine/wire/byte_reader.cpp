/*
 * Decodes numbers, texts, counts and optional values from a buffer it does not own, and checks or
 * repairs UTF-8. Every read goes through take(), which alone moves m_pos, so a refused step leaves
 * the position where it stood. The wire carries no type tags, so callers must read values in
 * exactly the order they were written.
 */
#include "engine/wire/byte_reader.h"

#include "engine/wire/wire_error.h"

#include <cstring>
#include <string>

namespace korvel::wire {

const uint8_t* ByteReader::take(size_t n) {
    // Comparing with remaining() keeps a huge n from wrapping a sum such as m_pos + n, and keeps
    // m_pos <= m_size, which remaining() relies on for its own subtraction.
    if (n > remaining()) {
        throw WireError("buffer ends after " + std::to_string(m_pos) + " bytes; " + std::to_string(n) +
                        " more needed");
    }
    const uint8_t* at = m_data + m_pos;
    m_pos += n;
    return at;
}

template <class T> T ByteReader::fixed() {
    const uint8_t* at = take(sizeof(T));
    // The wire is little-endian, like every machine this builds for.
    T value;
    // Copied with memcpy because a value can start at any offset, where reading through a cast
    // pointer could be misaligned.
    std::memcpy(&value, at, sizeof(T));
    return value;
}

uint8_t ByteReader::u8() {
    return *take(1);
}
int32_t ByteReader::i32() {
    return fixed<int32_t>();
}
uint32_t ByteReader::u32() {
    return fixed<uint32_t>();
}
int64_t ByteReader::i64() {
    return fixed<int64_t>();
}
uint64_t ByteReader::u64() {
    return fixed<uint64_t>();
}
double ByteReader::f64() {
    return fixed<double>();
}

std::string ByteReader::byteList() {
    const uint32_t n = count(1);
    const uint8_t* at = take(n);
    return std::string(reinterpret_cast<const char*>(at), n);
}

std::string ByteReader::text() {
    const int32_t n = i32();
    // Refused before the cast below, which would turn -1 into the largest size_t.
    if (n < 0) {
        throw WireError("negative text length " + std::to_string(n));
    }
    const uint8_t* at = take(static_cast<size_t>(n));
    std::string value(reinterpret_cast<const char*>(at), static_cast<size_t>(n));
    if (!isValidUtf8(value)) {
        throw WireError("malformed UTF-8 in text at byte " + std::to_string(m_pos - n));
    }
    return value;
}

uint32_t ByteReader::count(size_t minElementSize) {
    const uint32_t n = u32();
    // Dividing avoids the overflow that n * minElementSize could hit. With 100 bytes left and
    // elements of at least 8 bytes, 100 / 8 is 12, so 12 passes and 13 throws. A minimum of 0
    // skips the check.
    if (minElementSize > 0 && n > remaining() / minElementSize) {
        throw WireError("count " + std::to_string(n) + " exceeds the " + std::to_string(remaining()) +
                        " bytes left");
    }
    return n;
}

std::optional<std::string> ByteReader::optionalText() {
    // The flag byte is read first, and a value follows it only when the flag is not zero, so an
    // absent value takes up one byte.
    return present() ? std::optional(text()) : std::nullopt;
}
std::optional<uint32_t> ByteReader::optionalU32() {
    return present() ? std::optional(u32()) : std::nullopt;
}
std::optional<uint64_t> ByteReader::optionalU64() {
    return present() ? std::optional(u64()) : std::nullopt;
}
std::optional<int64_t> ByteReader::optionalI64() {
    return present() ? std::optional(i64()) : std::nullopt;
}
std::optional<int32_t> ByteReader::optionalI32() {
    return present() ? std::optional(i32()) : std::nullopt;
}
std::optional<double> ByteReader::optionalF64() {
    return present() ? std::optional(f64()) : std::nullopt;
}

namespace {
// The length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
size_t sequenceLength(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        return 1;
    }
    size_t len = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) {
        return 0;
    }
    // Each continuation byte adds six bits: E2 82 AC starts with cp = 2, becomes 0x82 and ends as
    // 0x20AC.
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Matching bit patterns are not enough: C0 80 would decode to 0, which has a one-byte form,
    // and ED A0 80 to the surrogate 0xD800. Both count as malformed.
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}
} // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t len = sequenceLength(text, i);
        if (len == 0) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = sequenceLength(text, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so that a valid character right after a bad byte survives.
            // A cut-off E2 82 at the end gives two replacement characters, which makes the result
            // longer than the input.
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}

} // namespace korvel::wire
