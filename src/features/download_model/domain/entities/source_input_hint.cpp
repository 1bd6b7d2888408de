/*
 * Gives the input, source and scope kinds their text names and copies a hint with another scope.
 */
#include "features/download_model/domain/entities/source_input_hint.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
// Each table lists its names in the order of its enum, so a new enumerator needs its name at the
// same position and a larger size.
constexpr EnumNameTable<SourceInputKind, 7> kInputKinds{
    {"empty", "multipleUrls", "singleMedia", "collection", "search", "channel", "unsupported"}};
constexpr EnumNameTable<SourceKind, 7> kSourceKinds{
    {"singleMedia", "fixedCollection", "invocationSnapshot", "search", "channel", "author", "unknown"}};
constexpr EnumNameTable<SourceInputScope, 6> kScopes{
    {"defaultScope", "videos", "shorts", "streams", "playlists", "liveAlias"}};
} // namespace

QString toString(SourceInputKind value) { return enumName(kInputKinds, value); }
QString toString(SourceKind value) { return enumName(kSourceKinds, value); }
QString toString(SourceInputScope value) { return enumName(kScopes, value); }

// Only the scope changes; the kinds, anchor and search text are carried over.
SourceInputHint SourceInputHint::withScope(SourceInputScope scope) const {
    SourceInputHint scoped = *this;
    scoped.scopeOverride = scope;
    return scoped;
}

} // namespace korvel
