#pragma once

#include <vector>

namespace korvel::l10n {

enum class PluralKind {
    None,
    // Forms chosen by the count alone.
    ByCount,
    // Forms chosen by the language's plural rules.
    ByLanguage,
};

// A key with a fixed name, as the catalogue lists it.
struct CatalogueKey {
    const char* key;
    PluralKind plural;
    // The placeholders its callers fill, space separated; "{}" for positional texts.
    const char* placeholders;
};

// A key built at run time by one of AppLocalizations' methods.
struct RuntimeKey {
    const char* method;
    const char* value;
    const char* key;
};

// Generated from the catalogue (tools/l10n). The fixed keys come first,
// followed by the extra keys that other subsystems name.
const std::vector<CatalogueKey>& fixedKeys();
const std::vector<RuntimeKey>& runtimeKeys();
int fixedSectionCount();
int extraKeyCount();

} // namespace korvel::l10n
