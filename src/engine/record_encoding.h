/*
 * Declares the functions that turn engine answers into wire bytes. A writer appends its record at
 * the end of the ByteWriter it is given, so calling several in turn builds one reply, and the
 * receiver has to read the records back in the same order.
 */
#pragma once

#include "engine/daemon/download_daemon.h"
#include "engine/download/download_manager.h"
#include "engine/process/contained_process_table.h"
#include "engine/wire/byte_writer.h"
#include "engine/ytdlp/ytdlp_records.h"

#include <vector>

namespace korvel::engine {

// The records of the engine's answers, field by field in wire order.
void writePoll(wire::ByteWriter& w, const ContainedPoll& poll);
void writeProgress(wire::ByteWriter& w, const DownloadStatus& status);
void writeJob(wire::ByteWriter& w, const DaemonJob& job);
void writeSnapshot(wire::ByteWriter& w, const DaemonSnapshot& snapshot);
void writeCommand(wire::ByteWriter& w, const DaemonCommandResult& result);
void writeVideoInfo(wire::ByteWriter& w, const YtVideoInfo& info);
void writePlaylistInfo(wire::ByteWriter& w, const YtPlaylistInfo& info);
void writeChannelInfo(wire::ByteWriter& w, const YtChannelInfo& info);
// Operations 46 and 48 answer with an info record followed by this list, so it is written second
// there.
void writePlaylistVideos(wire::ByteWriter& w, const std::vector<YtPlaylistVideo>& videos);
void writeSearchResults(wire::ByteWriter& w, const std::vector<YtSearchResult>& results);
void writeYtProgress(wire::ByteWriter& w, const YtProgress& progress);

} // namespace korvel::engine
