// A text from the URL field, the clipboard or a batch line, classified.
#include "features/download_model/domain/services/url_classifier_service.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::textOf(data, size);
    constexpr UrlClassifierService classifier;
    (void)classifier.classify(text);
    (void)classifier.classifySource(text);
    (void)UrlClassifierService::defaultDetectPlatform(text);
    return 0;
}
