/*
 * Writes engine records field by field into a `ByteWriter`, without field names, so the order of
 * the calls is the format. A reader has to take the fields in the same order and with the same
 * widths, and a change here needs the same change there. Lists go out as a 32-bit count followed
 * by their items, and fields that may be absent go through the writer's `optional`.
 */
#include "engine/record_encoding.h"

#include "engine/wire/byte_reader.h"

namespace korvel::engine {

namespace {
void optText(wire::ByteWriter& w, const OptText& v) {
    w.optional(v, [&w](const std::string& t) { w.text(t); });
}
// A template because the records may hold different number types; whichever it is, the value is
// widened to 64 bits on the wire.
template <class T> void optU64(wire::ByteWriter& w, const std::optional<T>& v) {
    w.optional(v, [&w](T x) { w.u64(static_cast<uint64_t>(x)); });
}
void optU32(wire::ByteWriter& w, const std::optional<uint32_t>& v) {
    w.optional(v, [&w](uint32_t x) { w.u32(x); });
}
void optI64(wire::ByteWriter& w, const std::optional<int64_t>& v) {
    w.optional(v, [&w](int64_t x) { w.i64(x); });
}
void optF64(wire::ByteWriter& w, const std::optional<double>& v) {
    w.optional(v, [&w](double x) { w.f64(x); });
}
// An empty list is just the count 0. Name and extension may be absent, while language and address
// are written for every item.
void subtitles(wire::ByteWriter& w, const std::vector<YtSubtitle>& list) {
    w.u32(static_cast<uint32_t>(list.size()));
    for (const auto& s : list) {
        w.text(s.language);
        optText(w, s.name);
        w.text(s.url);
        optText(w, s.ext);
    }
}
} // namespace

// Two lines, one from each stream, go out as the count 2, then "stdout" and its text, then
// "stderr" and its text. The state fields follow after the last line.
void writePoll(wire::ByteWriter& w, const ContainedPoll& poll) {
    w.u32(static_cast<uint32_t>(poll.lines.size()));
    for (const auto& line : poll.lines) {
        w.text(line.stream == OutputStream::stdoutStream ? "stdout" : "stderr");
        // Tools print what they like; the wire carries only well-formed text.
        if (wire::isValidUtf8(line.text)) {
            // Text that is already valid is written straight from the record; only the rest pays
            // for a converted copy.
            w.text(line.text);
        } else {
            w.text(wire::toValidUtf8(line.text));
        }
    }
    w.boolean(poll.finished);
    w.boolean(poll.paused);
    // The exit code stays optional on the wire, so a reader can tell a missing code from an exit
    // code of 0.
    w.optional(poll.exitCode, [&w](int32_t c) { w.i32(c); });
    w.u64(poll.droppedLineCount);
}

// Both byte counts are plain values here, unlike in `writeYtProgress`, where they may be absent.
// The two layouts are not interchangeable.
void writeProgress(wire::ByteWriter& w, const DownloadStatus& status) {
    w.text(status.id);
    w.u64(status.downloadedBytes);
    w.u64(status.totalBytes);
    w.text(status.status);
}

// Also used for every job inside `writeSnapshot`, so a field added here changes the snapshot's
// layout as well.
void writeJob(wire::ByteWriter& w, const DaemonJob& job) {
    w.text(job.jobId);
    w.text(job.commandId);
    optText(w, job.browserIntentId);
    w.text(job.url);
    w.text(job.targetPath);
    w.text(job.state);
    w.i64(job.revision);
    w.i32(job.priority);
    w.u64(job.transferredBytes);
    w.u64(job.totalBytes);
    optText(w, job.error);
    w.i64(job.createdAtMs);
    w.i64(job.updatedAtMs);
}

void writeSnapshot(wire::ByteWriter& w, const DaemonSnapshot& snapshot) {
    w.u32(static_cast<uint32_t>(snapshot.jobs.size()));
    for (const auto& job : snapshot.jobs) {
        writeJob(w, job);
    }
    // The events have their own count, independent of the number of jobs, and are written in the
    // order the snapshot holds them.
    w.u32(static_cast<uint32_t>(snapshot.events.size()));
    for (const auto& e : snapshot.events) {
        w.i64(e.sequence);
        w.text(e.jobId);
        w.text(e.kind);
        w.i64(e.revision);
        w.u64(e.transferredBytes);
        w.u64(e.totalBytes);
    }
    // These two follow the events even when that list is empty, so a reader finds them after the
    // second count of 0.
    w.i64(snapshot.lastSequence);
    w.boolean(snapshot.eventsTruncated);
}

void writeCommand(wire::ByteWriter& w, const DaemonCommandResult& result) {
    w.text(result.commandId);
    w.text(result.jobId);
    w.text(result.state);
    w.i64(result.revision);
    w.boolean(result.applied);
}

// Three kinds of nested lists sit between the single fields, so a reader must consume each one
// fully to reach what comes after it.
void writeVideoInfo(wire::ByteWriter& w, const YtVideoInfo& info) {
    w.text(info.id);
    w.text(info.title);
    optText(w, info.description);
    optText(w, info.uploader);
    optText(w, info.uploaderId);
    optU64(w, info.durationSeconds);
    optU64(w, info.viewCount);
    optU64(w, info.likeCount);
    optText(w, info.uploadDate);
    optText(w, info.thumbnail);
    optText(w, info.webpageUrl);
    optText(w, info.extractor);
    w.u32(static_cast<uint32_t>(info.formats.size()));
    for (const auto& f : info.formats) {
        w.text(f.formatId);
        w.text(f.ext);
        optText(w, f.resolution);
        // Height comes before width. Both have the same type, so a reader that swaps them gets
        // wrong values and no error.
        optU32(w, f.height);
        optU32(w, f.width);
        optU64(w, f.filesize);
        optText(w, f.vcodec);
        optText(w, f.acodec);
        optF64(w, f.fps);
        optF64(w, f.tbr);
        optText(w, f.formatNote);
        optText(w, f.language);
    }
    // The two subtitle lists share one layout and carry no label; only their order tells them
    // apart.
    subtitles(w, info.subtitles);
    subtitles(w, info.automaticCaptions);
    w.u32(static_cast<uint32_t>(info.chapters.size()));
    for (const auto& c : info.chapters) {
        w.text(c.title);
        w.f64(c.startTime);
        w.f64(c.endTime);
    }
    // The live flag is written as a plain boolean, while the status text after it may be absent.
    w.boolean(info.isLive);
    optText(w, info.liveStatus);
    optI64(w, info.releaseTimestamp);
    optText(w, info.availability);
}

void writePlaylistInfo(wire::ByteWriter& w, const YtPlaylistInfo& info) {
    w.text(info.id);
    w.text(info.title);
    optText(w, info.uploader);
    optText(w, info.uploaderId);
    optText(w, info.thumbnail);
    optText(w, info.description);
    optU32(w, info.videoCount);
    w.text(info.webpageUrl);
}

// Matches `writePlaylistInfo` except for the subscriber count placed before the video count, so
// each needs its own reader.
void writeChannelInfo(wire::ByteWriter& w, const YtChannelInfo& info) {
    w.text(info.id);
    w.text(info.title);
    optText(w, info.uploader);
    optText(w, info.uploaderId);
    optText(w, info.thumbnail);
    optText(w, info.description);
    optU64(w, info.subscriberCount);
    optU32(w, info.videoCount);
    w.text(info.webpageUrl);
}

// The list is the whole message: a count and then the videos, with nothing after the last one.
void writePlaylistVideos(wire::ByteWriter& w, const std::vector<YtPlaylistVideo>& videos) {
    w.u32(static_cast<uint32_t>(videos.size()));
    for (const auto& v : videos) {
        w.text(v.id);
        w.text(v.title);
        w.text(v.url);
        optText(w, v.thumbnail);
        optU64(w, v.durationSeconds);
        optText(w, v.channel);
        optText(w, v.channelId);
        optU64(w, v.viewCount);
        optText(w, v.uploadDate);
        optText(w, v.liveStatus);
        optI64(w, v.releaseTimestamp);
        optText(w, v.availability);
    }
}

// Close to the playlist video layout but in a different order: here the address comes after the
// upload date, and a description follows it.
void writeSearchResults(wire::ByteWriter& w, const std::vector<YtSearchResult>& results) {
    w.u32(static_cast<uint32_t>(results.size()));
    for (const auto& r : results) {
        w.text(r.id);
        w.text(r.title);
        optText(w, r.channel);
        optText(w, r.channelId);
        optText(w, r.thumbnail);
        optU64(w, r.durationSeconds);
        optU64(w, r.viewCount);
        optText(w, r.uploadDate);
        w.text(r.url);
        optText(w, r.description);
        optText(w, r.liveStatus);
        optI64(w, r.releaseTimestamp);
        optText(w, r.availability);
    }
}

// Only the percentage and the status text are always present. The sizes, the speed and the
// remaining time are optional, so an unknown value need not be sent as 0.
void writeYtProgress(wire::ByteWriter& w, const YtProgress& p) {
    w.f64(p.percent);
    optU64(w, p.downloadedBytes);
    optU64(w, p.totalBytes);
    optF64(w, p.speed);
    optU64(w, p.etaSeconds);
    w.text(p.status);
}

} // namespace korvel::engine
