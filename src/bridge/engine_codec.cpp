#include "bridge/engine_codec.h"

#include "bridge/engine_exceptions.h"
#include "engine/wire/engine_operation.h"

namespace korvel::bridge::codec {

namespace {
using wire::ByteReader;

// Smallest encodings, so a count can be checked before the list is read.
constexpr size_t kTextMin = 4;
constexpr size_t kLineMin = 2 * kTextMin;
constexpr size_t kJobMin = 5 * kTextMin + 1 + 8 + 4 + 8 + 8 + 1 + 8 + 8;
constexpr size_t kEventMin = 8 + 2 * kTextMin + 8 + 8 + 8;
constexpr size_t kFormatMin = 2 * kTextMin + 10;
constexpr size_t kSubtitleMin = 2 * kTextMin + 2;
constexpr size_t kChapterMin = kTextMin + 16;
constexpr size_t kVideoMin = 3 * kTextMin + 9;
constexpr size_t kSearchMin = 3 * kTextMin + 10;

template <class T> std::optional<T> opt(ByteReader& r, T (ByteReader::*read)()) {
    if (!r.present()) {
        return std::nullopt;
    }
    return (r.*read)();
}

template <class T, class F> QList<T> list(ByteReader& r, size_t minSize, F readOne) {
    const uint32_t n = r.count(minSize);
    QList<T> out;
    out.reserve(static_cast<qsizetype>(n));
    for (uint32_t i = 0; i < n; ++i) {
        out.push_back(readOne(r));
    }
    return out;
}

SubtitleInfoDto readSubtitle(ByteReader& r) {
    SubtitleInfoDto s;
    s.language = readText(r);
    s.name = readOptionalText(r);
    s.url = readText(r);
    s.ext = readOptionalText(r);
    return s;
}

YtDlpFormatDto readFormat(ByteReader& r) {
    YtDlpFormatDto f;
    f.formatId = readText(r);
    f.ext = readText(r);
    f.resolution = readOptionalText(r);
    f.height = opt(r, &ByteReader::u32);
    f.width = opt(r, &ByteReader::u32);
    f.filesize = opt(r, &ByteReader::u64);
    f.vcodec = readOptionalText(r);
    f.acodec = readOptionalText(r);
    f.fps = opt(r, &ByteReader::f64);
    f.tbr = opt(r, &ByteReader::f64);
    f.formatNote = readOptionalText(r);
    f.language = readOptionalText(r);
    return f;
}

PlaylistVideoDto readVideo(ByteReader& r) {
    PlaylistVideoDto v;
    v.id = readText(r);
    v.title = readText(r);
    v.url = readText(r);
    v.thumbnail = readOptionalText(r);
    v.durationSeconds = opt(r, &ByteReader::u64);
    v.channel = readOptionalText(r);
    v.channelId = readOptionalText(r);
    v.viewCount = opt(r, &ByteReader::u64);
    v.uploadDate = readOptionalText(r);
    v.liveStatus = readOptionalText(r);
    v.releaseTimestamp = opt(r, &ByteReader::i64);
    v.availability = readOptionalText(r);
    return v;
}

QString hexBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.left(64).toHex(' ')) +
           (bytes.size() > 64 ? QStringLiteral(" ...") : QString());
}
} // namespace

void writeText(wire::ByteWriter& w, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    w.text(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void writeOptionalText(wire::ByteWriter& w, const OptString& text) {
    w.boolean(text.has_value());
    if (text) {
        writeText(w, *text);
    }
}

void writeTextList(wire::ByteWriter& w, const QStringList& texts) {
    w.u32(static_cast<uint32_t>(texts.size()));
    for (const auto& t : texts) {
        writeText(w, t);
    }
}

void writeEnvironment(wire::ByteWriter& w, const QList<ContainedProcessEnvironmentDto>& entries) {
    w.u32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        writeText(w, e.name);
        writeText(w, e.value);
    }
}

void writeOptionalU32(wire::ByteWriter& w, const std::optional<uint32_t>& value) {
    w.optional(value, [&w](uint32_t v) { w.u32(v); });
}

void writeOptionalU64(wire::ByteWriter& w, const std::optional<uint64_t>& value) {
    w.optional(value, [&w](uint64_t v) { w.u64(v); });
}

QString readText(ByteReader& r) {
    const std::string bytes = r.text();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

OptString readOptionalText(ByteReader& r) {
    if (!r.present()) {
        return std::nullopt;
    }
    return readText(r);
}

ContainedProcessPollDto readPoll(ByteReader& r) {
    ContainedProcessPollDto p;
    p.lines = list<ContainedProcessLineDto>(r, kLineMin, [](ByteReader& in) {
        ContainedProcessLineDto line;
        line.stream = readText(in);
        line.text = readText(in);
        return line;
    });
    p.finished = r.boolean();
    p.unnamedFlag = r.boolean();
    p.exitCode = opt(r, &ByteReader::i32);
    p.droppedLineCount = r.u64();
    return p;
}

DownloadProgressDto readDownloadProgress(ByteReader& r) {
    DownloadProgressDto p;
    p.unnamedId = readText(r);
    p.downloadedBytes = r.u64();
    p.totalBytes = r.u64();
    p.status = readText(r);
    return p;
}

DownloadDaemonJobDto readJob(ByteReader& r) {
    DownloadDaemonJobDto j;
    j.jobId = readText(r);
    j.commandId = readText(r);
    j.browserIntentId = readOptionalText(r);
    j.url = readText(r);
    j.targetPath = readText(r);
    j.state = readText(r);
    j.revision = r.i64();
    j.unnamedPriority = r.i32();
    j.transferredBytes = r.u64();
    j.totalBytes = r.u64();
    j.error = readOptionalText(r);
    j.unnamedCreatedAtMs = r.i64();
    j.updatedAtMs = r.i64();
    return j;
}

DownloadDaemonSnapshotDto readSnapshot(ByteReader& r) {
    DownloadDaemonSnapshotDto s;
    s.jobs = list<DownloadDaemonJobDto>(r, kJobMin, readJob);
    s.events = list<DownloadDaemonEventDto>(r, kEventMin, [](ByteReader& in) {
        DownloadDaemonEventDto e;
        e.sequence = in.i64();
        e.unnamedJobId = readText(in);
        e.unnamedKind = readText(in);
        e.unnamedRevision = in.i64();
        e.unnamedTransferred = in.u64();
        e.unnamedTotal = in.u64();
        return e;
    });
    s.lastSequence = r.i64();
    s.unnamedTruncated = r.boolean();
    return s;
}

DownloadDaemonCommandDto readCommand(ByteReader& r) {
    DownloadDaemonCommandDto c;
    c.unnamedCommandId = readText(r);
    c.unnamedJobId = readText(r);
    c.unnamedState = readText(r);
    c.revision = r.i64();
    c.unnamedApplied = r.boolean();
    return c;
}

DownloadDaemonCreateJobDto readCreateJob(ByteReader& r) {
    DownloadDaemonCreateJobDto c;
    c.job = readJob(r);
    c.unnamedCreated = r.boolean();
    return c;
}

YtDlpVideoInfoDto readVideoInfo(ByteReader& r) {
    YtDlpVideoInfoDto v;
    v.id = readText(r);
    v.title = readText(r);
    v.description = readOptionalText(r);
    v.uploader = readOptionalText(r);
    v.uploaderId = readOptionalText(r);
    v.durationSeconds = opt(r, &ByteReader::u64);
    v.viewCount = opt(r, &ByteReader::u64);
    v.likeCount = opt(r, &ByteReader::u64);
    v.uploadDate = readOptionalText(r);
    v.thumbnail = readOptionalText(r);
    v.webpageUrl = readOptionalText(r);
    v.extractor = readOptionalText(r);
    v.formats = list<YtDlpFormatDto>(r, kFormatMin, readFormat);
    v.subtitles = list<SubtitleInfoDto>(r, kSubtitleMin, readSubtitle);
    v.automaticCaptions = list<SubtitleInfoDto>(r, kSubtitleMin, readSubtitle);
    v.chapters = list<ChapterInfoDto>(r, kChapterMin, [](ByteReader& in) {
        ChapterInfoDto c;
        c.title = readText(in);
        c.startTime = in.f64();
        c.endTime = in.f64();
        return c;
    });
    v.isLive = r.boolean();
    v.liveStatus = readOptionalText(r);
    v.releaseTimestamp = opt(r, &ByteReader::i64);
    v.availability = readOptionalText(r);
    return v;
}

std::optional<YtDlpProgressDto> readOptionalProgress(ByteReader& r) {
    if (!r.present()) {
        return std::nullopt;
    }
    YtDlpProgressDto p;
    p.percent = r.f64();
    p.downloadedBytes = opt(r, &ByteReader::u64);
    p.totalBytes = opt(r, &ByteReader::u64);
    p.speed = opt(r, &ByteReader::f64);
    p.etaSeconds = opt(r, &ByteReader::u64);
    p.status = readText(r);
    return p;
}

std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>> readPlaylist(ByteReader& r) {
    PlaylistInfoDto p;
    p.id = readText(r);
    p.title = readText(r);
    p.uploader = readOptionalText(r);
    p.uploaderId = readOptionalText(r);
    p.thumbnail = readOptionalText(r);
    p.description = readOptionalText(r);
    p.videoCount = opt(r, &ByteReader::u32);
    p.webpageUrl = readText(r);
    return {p, list<PlaylistVideoDto>(r, kVideoMin, readVideo)};
}

ChannelInfoDto readChannelInfo(ByteReader& r) {
    ChannelInfoDto c;
    c.id = readText(r);
    c.title = readText(r);
    c.uploader = readOptionalText(r);
    c.uploaderId = readOptionalText(r);
    c.thumbnail = readOptionalText(r);
    c.description = readOptionalText(r);
    c.subscriberCount = opt(r, &ByteReader::u64);
    c.videoCount = opt(r, &ByteReader::u32);
    c.webpageUrl = readText(r);
    return c;
}

std::pair<ChannelInfoDto, QList<PlaylistVideoDto>> readChannel(ByteReader& r) {
    auto info = readChannelInfo(r);
    return {info, list<PlaylistVideoDto>(r, kVideoMin, readVideo)};
}

QList<YouTubeSearchResultDto> readSearchResults(ByteReader& r) {
    return list<YouTubeSearchResultDto>(r, kSearchMin, [](ByteReader& in) {
        YouTubeSearchResultDto s;
        s.id = readText(in);
        s.title = readText(in);
        s.channel = readOptionalText(in);
        s.channelId = readOptionalText(in);
        s.thumbnail = readOptionalText(in);
        s.durationSeconds = opt(in, &ByteReader::u64);
        s.viewCount = opt(in, &ByteReader::u64);
        s.uploadDate = readOptionalText(in);
        s.url = readText(in);
        s.description = readOptionalText(in);
        s.liveStatus = readOptionalText(in);
        s.releaseTimestamp = opt(in, &ByteReader::i64);
        s.availability = readOptionalText(in);
        return s;
    });
}

AuthenticodeIdentityDto readAuthenticode(ByteReader& r) {
    AuthenticodeIdentityDto a;
    a.status = r.i32();
    a.commonName = readOptionalText(r);
    a.organization = readOptionalText(r);
    a.state = readOptionalText(r);
    a.country = readOptionalText(r);
    a.issuer = readOptionalText(r);
    a.publicKeyOid = readOptionalText(r);
    return a;
}

void openReply(const QByteArray& reply, ByteReader& reader, bool declaresError) {
    if (reply.isEmpty()) {
        throw BridgeReplyException(QStringLiteral("The engine sent an empty reply"));
    }
    const auto status = reader.u8();
    switch (static_cast<wire::ReplyStatus>(status)) {
    case wire::ReplyStatus::success:
        return;
    case wire::ReplyStatus::error:
    case wire::ReplyStatus::alreadyInitialized:
        if (!declaresError) {
            throw BridgeReplyException(
                QStringLiteral("An error reply came for an operation without an error decoder: [%1]")
                    .arg(hexBytes(reply)));
        }
        if (static_cast<wire::ReplyStatus>(status) == wire::ReplyStatus::alreadyInitialized) {
            throw AlreadyInitializedException(readText(reader));
        }
        throw EngineException(readText(reader));
    case wire::ReplyStatus::streamClosed:
        throw BridgeReplyException(
            QStringLiteral("The engine closed a stream that no call of this app opened"));
    case wire::ReplyStatus::panic:
        throw EnginePanicException(readText(reader));
    }
    throw BridgeReplyException(QStringLiteral("Unexpected reply status %1 from the engine").arg(status));
}

} // namespace korvel::bridge::codec
