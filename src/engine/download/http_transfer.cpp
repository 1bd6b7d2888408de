/*
 * Performs one HTTP download into a file with libcurl. runTransfer sends one request per hop in a
 * loop and follows redirects itself, with a fresh Hop as the state that curl's callbacks share.
 * onHeader notes the range, onBody opens the file through beginBody at the first body bytes, then
 * writes and throttles, and onProgress reports figures and aborts once the control leaves run.
 * After each request runTransfer looks at the abort, the failure text, the curl code and the HTTP
 * status, in that order, to produce an outcome or the next hop.
 */
#include "engine/download/http_transfer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace korvel::engine {

namespace {

constexpr int kMaxRedirects = 10;

// Transfers run on several threads, and call_once makes the later ones wait until curl's global
// setup is done.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of a single request and its answer. It owns fd, which the destructor closes on every way
// out of the loop pass, so the file is closed by the time runTransfer returns.
struct Hop {
    const TransferRequest* request = nullptr;
    const std::atomic<int>* control = nullptr;
    const std::function<void(uint64_t, uint64_t)>* progress = nullptr;
    CURL* curl = nullptr;
    long status = 0;
    bool bodyStarted = false;
    std::chrono::steady_clock::time_point bodyStartedAt;
    int fd = -1;
    // Counts only the bytes of this request; the resume offset is added wherever a position in the
    // file is needed.
    uint64_t written = 0;
    uint64_t total = 0;
    std::optional<uint64_t> rangeStart;
    std::optional<uint64_t> rangeTotal;
    std::string failure;
    bool writeFailed = false;

    ~Hop() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string lowerCopy(std::string text) {
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    const std::string line(data, size * count);
    // One request can bring several header blocks, such as an interim 100 answer before the final
    // one. Each status line clears the range, so only the last block counts.
    if (line.rfind("HTTP/", 0) == 0) {
        hop->rangeStart.reset();
        hop->rangeTotal.reset();
    }
    const std::string lower = lowerCopy(line);
    if (lower.rfind("content-range:", 0) == 0) {
        unsigned long long start = 0, end = 0, total = 0;
        if (std::sscanf(lower.c_str() + 14, " bytes %llu-%llu/%llu", &start, &end, &total) >= 2) {
            hop->rangeStart = start;
            if (total > 0) {
                hop->rangeTotal = total;
            }
        }
    }
    return size * count;
}

// Opens the output at the first byte of the final answer, after the checks
// that tell whether the answer continues the file.
bool beginBody(Hop& hop) {
    hop.bodyStarted = true;
    hop.bodyStartedAt = std::chrono::steady_clock::now();
    const auto& req = *hop.request;
    curl_off_t length = -1;
    curl_easy_getinfo(hop.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // These checks come before the file is opened, so a wrong answer leaves the partial file
    // untouched.
    if (req.resumeOffset > 0) {
        if (hop.status == 200) {
            hop.failure = "RANGE_NOT_HONORED: the server sent the whole file instead of the requested range";
            return false;
        }
        // With an offset of 600, an answer starting at 500 would put its bytes 100 places too far
        // into the file.
        if (!hop.rangeStart || *hop.rangeStart != req.resumeOffset) {
            hop.failure = "RANGE_MISMATCH: the server answered another range than the one requested";
            return false;
        }
    }
    // Content-Length covers only the part being sent: an offset of 600 and a length of 400 give
    // 1000. The total stays 0 when neither header tells it.
    hop.total = hop.rangeTotal ? *hop.rangeTotal
                               : (length >= 0 ? req.resumeOffset + static_cast<uint64_t>(length) : 0);
    // Truncates only for a fresh download; a resumed one needs the bytes already there.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (req.resumeOffset > 0 ? 0 : O_TRUNC);
    hop.fd = ::open(req.outputPath.c_str(), flags, 0644);
    if (hop.fd < 0) {
        hop.failure = std::string("OUTPUT_OPEN_FAILED: ") + req.outputPath + ": " + std::strerror(errno);
        return false;
    }
    if (req.resumeOffset > 0) {
        struct stat st {};
        if (::fstat(hop.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < req.resumeOffset) {
            hop.failure = "RESUME_TARGET_INVALID: the file on disk is shorter than the resume offset";
            return false;
        }
        // Anything past the offset is a stale tail of an earlier attempt.
        if (::ftruncate(hop.fd, static_cast<off_t>(req.resumeOffset)) != 0 ||
            ::lseek(hop.fd, static_cast<off_t>(req.resumeOffset), SEEK_SET) < 0) {
            hop.failure = std::string("RESUME_TARGET_INVALID: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Holds the transfer back until the bytes written so far are due under the
// speed limit. curl's own limit is not used: it lets a burst that fits one of
// its read loops (a whole short file on a fast link) through unthrottled.
void throttle(const Hop& hop) {
    const auto& limit = hop.request->speedLimit;
    if (!limit || *limit == 0) {
        return;
    }
    using namespace std::chrono;
    // The due time comes from all bytes of this request, so delays do not add up. At 65536 bytes
    // per second, 16384 written bytes are due 250 ms after the body began.
    const auto due = hop.bodyStartedAt + microseconds(hop.written * 1'000'000 / *limit);
    for (auto now = steady_clock::now(); now < due; now = steady_clock::now()) {
        // Returns early on a pause or cancel; the abort itself comes from onProgress.
        if (hop.control->load(std::memory_order_relaxed) != static_cast<int>(TransferControl::run)) {
            return;
        }
        // Short naps, so a pause or cancel is seen soon.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(due - now, milliseconds(50)));
    }
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* hop = static_cast<Hop*>(user);
    const size_t n = size * count;
    if (!hop->bodyStarted) {
        curl_easy_getinfo(hop->curl, CURLINFO_RESPONSE_CODE, &hop->status);
        if (isRedirect(hop->status) || hop->status >= 400) {
            return n; // the body of a redirect or an error page is not the file
        }
        if (!beginBody(*hop)) {
            // Taking fewer bytes than offered makes curl stop with a write error; the reason is
            // kept in hop.failure.
            return 0;
        }
    }
    if (hop->fd < 0) {
        return n;
    }
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (done < n) {
        const ssize_t w = ::write(hop->fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            hop->writeFailed = true;
            hop->failure =
                std::string(errno == ENOSPC ? "DISK_FULL: " : "WRITE_FAILED: ") + std::strerror(errno);
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    hop->written += n;
    throttle(*hop);
    return n;
}

// curl also calls this while no data arrives, so a pause or cancel is noticed on a stalled
// connection too. A nonzero return ends the request with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* hop = static_cast<Hop*>(user);
    // No file is open during redirects and error pages, so their bytes never show up as progress.
    if (hop->fd >= 0 && *hop->progress) {
        (*hop->progress)(hop->request->resumeOffset + hop->written, hop->total);
    }
    return hop->control->load(std::memory_order_relaxed) != static_cast<int>(TransferControl::run) ? 1 : 0;
}

// The part before the colon is the cause code, so 503 gives "HTTP_503: the server answered 503".
std::string httpFailure(long status, bool oneShotPost) {
    const std::string code = std::to_string(status);
    switch (status) {
    case 404:
        return "HTTP_404_NOT_FOUND: the server has no file at this address";
    case 410:
        return "HTTP_410_GONE: the file is no longer available";
    case 429:
        return oneShotPost ? "HTTP_429_ONE_SHOT_POST: the server is rate limiting this request"
                           : "HTTP_429_TOO_MANY_REQUESTS: the server is rate limiting downloads";
    default:
        return "HTTP_" + code + ": the server answered " + code;
    }
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

std::string urlHost(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string host;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = lowerCopy(part);
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return host;
}

TransferOutcome runTransfer(const TransferRequest& request, const std::atomic<int>& control,
                            const std::function<void(uint64_t, uint64_t)>& progress) {
    globalInit();
    // The end defaults to failed, so the error exits below set only the message.
    TransferOutcome outcome;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    const std::string firstHost = urlHost(request.url);
    std::string url = request.url;
    std::optional<std::string> method = request.method;
    std::optional<std::string> body = request.body;
    // Taken from the original request, since method is cleared once a redirect turns the POST into
    // a GET.
    const bool oneShotPost = method && lowerCopy(*method) == "post";
    if (body && request.resumeOffset > 0) {
        // A request that carries a body runs once, whole: the server may act
        // on it again, so it is never repeated for the rest of a file.
        outcome.message = "ONE_SHOT_POST_REPLAY_BLOCKED: a request with a body is not sent again to resume";
        return outcome;
    }

    for (int hopIndex = 0;; ++hopIndex) {
        // Pass 0 is the original request and passes 1 to 10 are redirects, so the eleventh
        // redirect fails here.
        if (hopIndex > kMaxRedirects) {
            outcome.message = "HTTP_REDIRECT_LIMIT: more than 10 redirects";
            return outcome;
        }
        // Drops the options of the last hop, among them pointers to its Hop and header list, which
        // no longer exist. Open connections survive a reset and can be reused.
        curl_easy_reset(curl.get());
        Hop hop;
        hop.request = &request;
        hop.control = &control;
        hop.progress = &progress;
        hop.curl = curl.get();

        std::unique_ptr<curl_slist, SlistDeleter> headers;
        auto add = [&headers](const std::string& line) {
            // curl_slist_append returns the head of the list, which is new for the first line, so
            // ownership is handed over and taken back on each call.
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        };
        for (const auto& [name, value] : request.headers) {
            const std::string lower = lowerCopy(name);
            const bool crossHost = urlHost(url) != firstHost;
            // A Cookie entry in the header list is dropped on every hop; cookies go out only
            // through cookieHeader below. Authorization is left out while the current host differs
            // from the first.
            if (lower == "cookie" || (crossHost && lower == "authorization")) {
                continue;
            }
            add(name + ": " + value);
        }
        if (request.cookieHeader && !request.cookieHeader->empty() && urlHost(url) == firstHost) {
            add("Cookie: " + *request.cookieHeader);
        }

        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // Redirects come back to this loop, which rebuilds the headers for each host and applies
        // the rules for method and body.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for timeouts, which is unsuitable in a process with many
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Large reads for speed; small ones under a speed limit, so the
        // throttle works in small steps.
        const bool limited = request.speedLimit && *request.speedLimit > 0;
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, limited ? 16L * 1024L : 512L * 1024L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With the limit above, a transfer slower than 1 byte per second for 120 seconds is given
        // up and reported as NETWORK_ERROR.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
        // Asks for no compression, so the bytes written match the lengths and ranges the server
        // states.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);
        if (request.userAgent) {
            curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent->c_str());
        }
        if (request.proxyUrl && !request.proxyUrl->empty()) {
            curl_easy_setopt(c, CURLOPT_PROXY, request.proxyUrl->c_str());
        }
        if (request.resumeOffset > 0) {
            curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(request.resumeOffset));
        }
        if (body) {
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
            // a body holding a zero byte would be cut there.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body->c_str());
        }
        // A body already makes curl send a POST, so the method is named only for other verbs or
        // for a POST without a body.
        if (method && !(body && lowerCopy(*method) == "post")) {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method->c_str());
        }

        const CURLcode result = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &hop.status);
        // Set before any exit below, so a paused or failed transfer also reports how far the file
        // got.
        outcome.downloadedBytes = request.resumeOffset + hop.written;
        outcome.totalBytes = hop.total;

        const int ctl = control.load();
        if (result == CURLE_ABORTED_BY_CALLBACK && ctl != static_cast<int>(TransferControl::run)) {
            outcome.end = ctl == static_cast<int>(TransferControl::pause) ? TransferOutcome::End::paused
                                                                          : TransferOutcome::End::cancelled;
            return outcome;
        }
        // Checked before the curl code, because a refused write would otherwise appear only as a
        // general network error.
        if (!hop.failure.empty()) {
            outcome.message = hop.failure;
            return outcome;
        }
        if (result != CURLE_OK) {
            if (result == CURLE_PARTIAL_FILE) {
                outcome.message = "INCOMPLETE_RESPONSE: the connection closed before the whole file arrived";
            } else if (result == CURLE_RANGE_ERROR) {
                outcome.message =
                    "RANGE_NOT_HONORED: the server sent the whole file instead of the requested range";
            } else {
                outcome.message = std::string("NETWORK_ERROR: ") + curl_easy_strerror(result);
            }
            return outcome;
        }
        if (isRedirect(hop.status)) {
            char* next = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (!next || !*next) {
                outcome.message = "HTTP_REDIRECT_INVALID: a redirect without a usable location";
                return outcome;
            }
            // 307 and 308 ask for the same request at the new address, body
            // and all; 303, and 301 or 302 after a POST, for a plain GET.
            if (hop.status == 303 || ((hop.status == 301 || hop.status == 302) && oneShotPost)) {
                method.reset();
                body.reset();
            }
            // Copies the address, which belongs to the curl handle, before the next pass resets
            // that handle.
            url = next;
            continue;
        }
        if (hop.status >= 400) {
            outcome.message = httpFailure(hop.status, oneShotPost);
            return outcome;
        }
        // An empty body never reaches onBody, so the file is opened here; an empty download still
        // creates its file.
        if (!hop.bodyStarted && !beginBody(hop)) {
            outcome.message = hop.failure;
            return outcome;
        }
        // curl checks only the length of this answer. If "bytes 600-799/1000" arrives in full, the
        // file holds 800 of 1000 bytes and is still incomplete.
        if (hop.total > 0 && outcome.downloadedBytes < hop.total) {
            outcome.message = "INCOMPLETE_RESPONSE: the connection closed before the whole file arrived";
            return outcome;
        }
        // When the server never stated a size, the bytes received become the total, so the last
        // progress call shows a finished download.
        outcome.totalBytes = hop.total > 0 ? hop.total : outcome.downloadedBytes;
        if (progress) {
            progress(outcome.downloadedBytes, outcome.totalBytes);
        }
        outcome.end = TransferOutcome::End::completed;
        return outcome;
    }
}

} // namespace korvel::engine
