/*
 * Joins a finished extraction with the stored item and session to give what planning needs. The
 * media information is completed first, then the preset is resolved, and the audio quality is
 * derived from that preset. A preset error stays inside the result, so the media information still
 * reaches the caller.
 */
#include "features/executions/domain/extracted_execution_item.h"

#include "features/download_model/domain/entities/playlist_execution_session.h"
#include "features/executions/domain/execution_item_rules.h"
#include "features/executions/domain/playlist_execution_preset_resolver.h"
#include "features/playlists/domain/playlist_execution_item.h"

namespace korvel {

ExtractedExecutionItem ExtractedExecutionItem::of(VideoInfo extracted, const PlaylistExecutionItem& item,
                                                  const PlaylistExecutionSession& session) {
    ExtractedExecutionItem out;
    out.info = ExecutionItemRules::videoInfoWithSelectedEntryMetadata(std::move(extracted), item.author,
                                                                      item.canonicalUrl, item.sourcePlatform,
                                                                      item.thumbnail, item.title);
    out.preset = runCatchingSync([&] { return PlaylistExecutionPresetResolver::resolve(item, session); });
    // A failed preset gives no data here, so audioOnlyQuality stays unset, just as it does for a
    // video preset.
    if (const std::optional<FormatPresetExtended> preset = out.preset.dataOrNull();
        preset && preset->audioOnly)
        out.audioOnlyQuality = ExecutionItemRules::audioOnlyQuality(*preset);
    return out;
}

} // namespace korvel
