#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::engine {

struct TransferRequest {
    std::string url;
    std::string outputPath;
    // Bytes already in the file; the rest is asked for with a Range request.
    uint64_t resumeOffset = 0;
    // Bytes per second; absent means no limit.
    std::optional<uint64_t> speedLimit;
    std::optional<std::string> userAgent;
    std::optional<std::string> proxyUrl;
    // Sent only to the host of `url`, never across a redirect to another host.
    std::optional<std::string> cookieHeader;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> method;
    std::optional<std::string> body;
};

enum class TransferControl : int { run = 0, pause = 1, cancel = 2 };

struct TransferOutcome {
    enum class End { completed, paused, cancelled, failed } end = End::failed;
    // For failures: a cause code ("HTTP_404_NOT_FOUND", "RANGE_NOT_HONORED"...),
    // a colon and a readable text.
    std::string message;
    uint64_t downloadedBytes = 0;
    uint64_t totalBytes = 0;
};

// One HTTP(S) download into a file on libcurl, following at most 10
// redirects itself so the cookie header and Authorization stay with the first
// host. A request body goes with the first request and again after a 307 or
// 308; 303, and 301 or 302 after a POST, continue with a GET without it. A
// request with a body is never resumed from an offset. `control`
// is read while the transfer runs; `progress` gets the bytes in the file so
// far and the expected total (0 while unknown).
TransferOutcome runTransfer(const TransferRequest& request, const std::atomic<int>& control,
                            const std::function<void(uint64_t, uint64_t)>& progress);

// Host part of a URL in lower case, "" when it has none.
std::string urlHost(const std::string& url);

} // namespace korvel::engine
