#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel::wire {

// Appends the little-endian layout to a buffer that grows through `grow`
// (realloc by default; the app passes the engine's own resize entry point so
// the buffer can be handed over without a copy).
class ByteWriter final {
public:
    using GrowFn = uint8_t* (*)(uint8_t* data, int32_t newCapacity);

    ByteWriter();
    ByteWriter(uint8_t* data, int32_t capacity, GrowFn grow);
    ~ByteWriter();
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void u8(uint8_t v) { raw(&v, 1); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void i32(int32_t v) { raw(&v, sizeof v); }
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void i64(int64_t v) { raw(&v, sizeof v); }
    void u64(uint64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void text(std::string_view v);
    void byteList(std::string_view v) { text(v); }
    void absent() { u8(0); }
    void textList(const std::vector<std::string_view>& values);

    template <class T, class Write> void optional(const std::optional<T>& v, Write write) {
        boolean(v.has_value());
        if (v) {
            write(*v);
        }
    }
    void optionalText(const std::optional<std::string_view>& v) {
        optional(v, [this](std::string_view t) { text(t); });
    }

    uint8_t* data() const { return m_data; }
    int32_t capacity() const { return m_capacity; }
    int32_t length() const { return m_length; }
    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(m_data), static_cast<size_t>(m_length)};
    }
    // Gives up ownership of the buffer (after a hand-over).
    uint8_t* release();

private:
    void raw(const void* bytes, size_t n);

    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
    GrowFn m_grow;
    bool m_owned = true;
};

} // namespace korvel::wire
