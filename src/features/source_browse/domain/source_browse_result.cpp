/*
 * Gives the enums of a browse result their text names, one table and one toString for each enum.
 */
#include "features/source_browse/domain/source_browse_result.h"

#include "core/utils/enum_names.h"

namespace korvel {

namespace {
// In each table the position of a name must match its enumerator in the header; swapping two
// entries would still compile but give both values the wrong name.
constexpr EnumNameTable<SourceStability, 3> kStabilities{{"fixed", "dynamic", "invocationSnapshot"}};
constexpr EnumNameTable<SourceCapability, 8> kCapabilities{{"page", "select", "openChild", "directDownload",
                                                            "downloadEntire", "unknownTotal",
                                                            "authenticationRecovery", "watchLive"}};
constexpr EnumNameTable<PlaylistAnchorReconciliation, 3> kReconciliations{
    {"unanchored", "trustedIndex", "pinnedAnchorRequired"}};
} // namespace

QString toString(SourceStability value) {
    return enumName(kStabilities, value);
}
QString toString(SourceCapability value) {
    return enumName(kCapabilities, value);
}
QString toString(PlaylistAnchorReconciliation value) {
    return enumName(kReconciliations, value);
}

} // namespace korvel
