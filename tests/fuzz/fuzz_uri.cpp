// A link of the brand's URI scheme as it arrives from the launch arguments
// or from a later launch: parsed leniently, then read the ways the handler
// and the deep-link dispatcher read it.
#include "core/services/uri_scheme/website_download_deep_link.h"
#include "core/utils/url/uri.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::textOf(data, size);
    const std::optional<Uri> uri = Uri::tryParse(text);
    if (!uri)
        return 0;
    (void)uri->toString();
    (void)uri->authorityHost();
    try {
        (void)uri->pathSegments();
    } catch (const UriFormatError&) {
    }
    try {
        (void)uri->queryParametersAll();
        (void)uri->queryParameters();
    } catch (const UriFormatError&) {
    }
    (void)uri->withoutFragment().toString();
    (void)WebsiteDownloadDeepLinkRequest::fromUri(*uri);
    // What the app writes back out of a link it read reads again, as the same link.
    const std::optional<Uri> again = Uri::tryParse(uri->toString());
    if (!again || again->toString() != uri->toString())
        __builtin_trap();
    return 0;
}
