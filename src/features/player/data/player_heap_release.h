#pragma once

namespace korvel {

// Hands back to the system the pages that a disposed player's threads left
// free. Its decoder, demuxer and render threads free their frame buffers
// across many of the allocator's arenas, below each arena's top, where the
// allocator never returns them on its own: a few players in a row left tens
// of MiB resident until the next timed release. Runs on a pool thread, so
// the caller never waits for the arenas' locks; a release still waiting to
// start covers the requests made meanwhile.
void releaseHeapAfterPlayer();

} // namespace korvel
