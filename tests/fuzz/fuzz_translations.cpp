// A translation file as the translation service loads it, and its texts
// as the lookups fill them in.
#include "core/l10n/text_substitution.h"
#include "core/l10n/translation_table.h"
#include "fuzz/fuzz_support.h"

#include <nlohmann/json.hpp>

using namespace korvel::l10n;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TranslationTable table;
    try {
        table = TranslationTable::parse(korvel::fuzz::bytesOf(data, size));
    } catch (const TranslationFileException&) {
        return 0;
    }
    // The keys the file itself names, looked up the ways a view does.
    const nlohmann::ordered_json keys =
        nlohmann::ordered_json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (!keys.is_object())
        return 0;
    const QStringList positional{QStringLiteral("1"), QStringLiteral("{}")};
    const NamedArgs named{{QStringLiteral("count"), QStringLiteral("{count}")}, {QStringLiteral("name"), {}}};
    for (const auto& [key, value] : keys.items()) {
        const QString name = QString::fromStdString(key);
        for (const QString& form : {name, name + QStringLiteral(".one"), name + QStringLiteral(".other")}) {
            if (const QString* text = table.find(form))
                (void)substitute(*text, positional, named);
        }
    }
    return 0;
}
