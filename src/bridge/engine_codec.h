#pragma once

#include "bridge/engine_records.h"
#include "engine/wire/byte_reader.h"
#include "engine/wire/byte_writer.h"

#include <QByteArray>
#include <QStringList>
#include <utility>

// Qt-side encoders and decoders of the bridge; every count is checked
// against the bytes left before anything is allocated for it.
namespace korvel::bridge::codec {

void writeText(wire::ByteWriter& w, const QString& text);
void writeOptionalText(wire::ByteWriter& w, const OptString& text);
void writeTextList(wire::ByteWriter& w, const QStringList& texts);
void writeEnvironment(wire::ByteWriter& w, const QList<ContainedProcessEnvironmentDto>& entries);
void writeOptionalU32(wire::ByteWriter& w, const std::optional<uint32_t>& value);
void writeOptionalU64(wire::ByteWriter& w, const std::optional<uint64_t>& value);

QString readText(wire::ByteReader& r);
OptString readOptionalText(wire::ByteReader& r);

ContainedProcessPollDto readPoll(wire::ByteReader& r);
DownloadProgressDto readDownloadProgress(wire::ByteReader& r);
DownloadDaemonJobDto readJob(wire::ByteReader& r);
DownloadDaemonSnapshotDto readSnapshot(wire::ByteReader& r);
DownloadDaemonCommandDto readCommand(wire::ByteReader& r);
DownloadDaemonCreateJobDto readCreateJob(wire::ByteReader& r);
YtDlpVideoInfoDto readVideoInfo(wire::ByteReader& r);
std::optional<YtDlpProgressDto> readOptionalProgress(wire::ByteReader& r);
std::pair<PlaylistInfoDto, QList<PlaylistVideoDto>> readPlaylist(wire::ByteReader& r);
std::pair<ChannelInfoDto, QList<PlaylistVideoDto>> readChannel(wire::ByteReader& r);
ChannelInfoDto readChannelInfo(wire::ByteReader& r);
QList<YouTubeSearchResultDto> readSearchResults(wire::ByteReader& r);
AuthenticodeIdentityDto readAuthenticode(wire::ByteReader& r);

// Reads the status byte of a reply and leaves the reader at the payload of
// a success; throws EngineException, EnginePanicException or
// BridgeReplyException for the others.
void openReply(const QByteArray& reply, wire::ByteReader& reader, bool declaresError);

} // namespace korvel::bridge::codec
