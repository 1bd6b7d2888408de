// A request file of the companion inbox, read as the inbox reads it, then
// through every reader of its members: the acceptance window, the
// credentials, a direct file's name and cookies, and an update request.
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"
#include "features/browser/data/browser_update_inbox_handler.h"
#include "features/browser/data/direct_file_request.h"
#include "features/browser/data/download_inbox_claim_store.h"
#include "features/browser/data/download_inbox_credentials.h"
#include "features/browser/data/download_inbox_handler.h"
#include "features/browser/domain/browser_format_error.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;
using namespace korvel::browser;

namespace {

// Returns a reference into the request, or to one shared default Json when the key is missing, so
// readers also meet absent members. The result must not outlive the request.
const Json& memberOf(const Json& request, const char* key) {
    static const Json absent;
    const auto found = request.find(key);
    return found == request.end() ? absent : *found;
}

// Runs one group of readers and treats these two exceptions as a refusal. A throw ends only that
// group, so the later ones still run; other exception types escape and fail the run.
template <class Read> void tolerate(Read read) {
    try {
        read();
    } catch (const BrowserFormatError&) {
    } catch (const JsonFieldTypeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const JsonReading reading =
        readBoundedJson(fuzz::bytesOf(data, size), JsonLimits{DownloadInboxClaimStore::kMaxRequestBytes, 64});
    if (!reading || !reading.value.is_object())
        return 0;
    const Json& request = reading.value;
    (void)DownloadInboxHandler::acceptanceWindowOpen(request, fromMillisecondsSinceEpoch(1'700'000'000'000));
    (void)DownloadInboxHandler::looksLikeEnvelope(request);
    // Looked up outside the groups because the exclusivity check, the Netscape conversion and the
    // direct cookie header all take it.
    const Json& cookies = memberOf(request, "cookies");
    // The exclusivity check needs the results of the three reads before it, so if one of them
    // throws, the check is skipped for this input.
    tolerate([&] {
        const HeaderMap headers =
            DownloadInboxCredentials::sensitiveHeadersForPayload(memberOf(request, "sensitiveHeaders"));
        const HeaderScopes scopes =
            DownloadInboxCredentials::requestHeaderScopesForPayload(memberOf(request, "requestHeaderScopes"));
        const bool post =
            DownloadInboxCredentials::sensitiveRequestForPayload(memberOf(request, "sensitiveRequest"))
                .has_value();
        DownloadInboxCredentials::validateCookieContextExclusivity(cookies, post, headers, scopes);
    });
    (void)DownloadInboxCredentials::netscapeCookies(cookies);
    tolerate([&] { (void)DownloadInboxCredentials::plainHeadersForPayload(memberOf(request, "headers")); });
    // A refused filename also skips the URL and cookie steps, as they share this group. The
    // verdict of isSafeDirectUrl is dropped, so the cookie header is asked for whatever it
    // answers.
    tolerate([&] {
        const QString name = DirectFileRequest::directFilenameForPayload(request);
        (void)DirectFileRequest::directMediaTypeForFilename(name);
        const QString url = JsonFields::textOr(request, "url");
        (void)DirectFileRequest::isSafeDirectUrl(url);
        (void)DirectFileRequest::directCookieHeaderForUrl(cookies, url,
                                                          fromMillisecondsSinceEpoch(1'700'000'000'000));
    });
    tolerate(
        [&] { (void)BrowserUpdateInboxHandler::requestedSequence(request, QStringLiteral("handoff_1")); });
    return 0;
}
