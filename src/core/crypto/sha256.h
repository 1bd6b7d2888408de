#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel::crypto {

class Sha256Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Incremental SHA-256 on libcrypto (which uses the CPU's SHA instructions).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    void update(std::string_view data) { update(data.data(), data.size()); }
    // The 32-byte digest; the hasher cannot be updated afterwards.
    std::string finish();

private:
    void* m_ctx;
};

std::string toHex(std::string_view bytes);

// Lower-case hex SHA-256 of a file, read in large blocks. `progress` gets the
// bytes read so far; `cancelled` is polled between blocks. Throws Sha256Error
// when the file cannot be read or the work was cancelled.
std::string sha256FileHex(const std::string& path, const std::function<void(uint64_t)>& progress = {},
                          const std::atomic<bool>* cancelled = nullptr);

std::string sha256Hex(std::string_view data);

} // namespace korvel::crypto
