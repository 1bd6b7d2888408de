#pragma once

#include "features/settings/domain/format_preset.h"

namespace korvel {

struct PlaylistExecutionItem;
struct PlaylistExecutionSession;

// The format preset of one execution item: the item's own, else the
// session's entry for its video, else the session's default.
namespace PlaylistExecutionPresetResolver {

// Throws FormatError when the item's own preset or the session default is
// not a preset policy; a broken per-video entry falls back to the default.
FormatPresetExtended resolve(const PlaylistExecutionItem& item, const PlaylistExecutionSession& session);

} // namespace PlaylistExecutionPresetResolver

} // namespace korvel
