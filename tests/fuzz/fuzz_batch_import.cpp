// A block of text pasted into the batch import editor.
#include "features/url_intake/domain/batch_import_service.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::textOf(data, size);
    (void)BatchImportService::parseUrls(text);
    // The editor's paste formatter meets the same text as a paste at the caret.
    TextEditValue before;
    TextEditValue after{text, int(text.size()), int(text.size())};
    (void)BatchUrlPasteFormatter::formatEditUpdate(before, after);
    return 0;
}
