// A block of text pasted into the batch import editor.
#include "features/download_model/domain/services/batch_import_service.h"
#include "fuzz/fuzz_support.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::textOf(data, size);
    const BatchImportResult result = BatchImportService::parseUrls(text);
    // An address the import kept reads back as itself when pasted again alone.
    for (const QString& url : result.urls) {
        const BatchImportResult again = BatchImportService::parseUrls(url);
        if (!again.isCleanSingle() || again.urls.first() != url)
            __builtin_trap();
    }
    // The editor's paste formatter meets the same text as a paste at the caret.
    TextEditValue before;
    TextEditValue after{text, int(text.size()), int(text.size())};
    (void)BatchUrlPasteFormatter::formatEditUpdate(before, after);
    return 0;
}
