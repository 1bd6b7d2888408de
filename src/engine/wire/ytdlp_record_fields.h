/*
 * Holds the member lists of the yt-dlp records as macros, to be expanded inside a struct body with
 * the text, optional text and list types of the side that uses them. A plain Text member is always
 * sent, so a missing value has to be given some text, while an OptText or std::optional member can
 * say that yt-dlp gave nothing. The order of lines is part of the wire layout, so moving one is a
 * format change even though the code still compiles. A line comment inside a macro would swallow
 * the members after it, because the backslashes join the lines first.
 */
#pragma once

#include <cstdint>
#include <optional>

// The yt-dlp records the engine sends and the app reads, listed once, field
// by field in wire order. Each side spells them with its own text, optional
// text and list types, so the two cannot drift apart:
//   struct YtFormat { KORVEL_YTDLP_FORMAT_FIELDS(std::string, OptText) };

#define KORVEL_YTDLP_FORMAT_FIELDS(Text, OptText)                                                            \
    Text formatId;                                                                                           \
    Text ext;                                                                                                \
    OptText resolution;                                                                                      \
    std::optional<uint32_t> height;                                                                          \
    std::optional<uint32_t> width;                                                                           \
    std::optional<uint64_t> filesize;                                                                        \
    OptText vcodec;                                                                                          \
    OptText acodec;                                                                                          \
    std::optional<double> fps;                                                                               \
    std::optional<double> tbr;                                                                               \
    OptText formatNote;                                                                                      \
    OptText language;

// The app reads a subtitle's address and extension in their place and keeps
// neither.
#define KORVEL_YTDLP_SUBTITLE_FIELDS(Text, OptText)                                                          \
    Text language;                                                                                           \
    OptText name;                                                                                            \
    Text url;                                                                                                \
    OptText ext;

// Times are in seconds and may have fractions. videoInfoOf fills a chapter by position, as title,
// start and end, so swapping the two doubles here would still compile and would exchange their
// values. A time missing from yt-dlp's answer becomes 0, which cannot be told from a chapter that
// starts at 0. There is no OptText parameter because no member needs one.
#define KORVEL_YTDLP_CHAPTER_FIELDS(Text)                                                                    \
    Text title;                                                                                              \
    double startTime = 0;                                                                                    \
    double endTime = 0;

// List is the name of a template, such as std::vector, that is applied to the three nested record
// types, so those types must be complete enough for that list before this expands. The counts are
// optional so that a like count yt-dlp did not report stays apart from a real 0. subtitles and
// automaticCaptions share one element type and are told apart only by their position on the wire.
// isLive has no unknown state: a missing value reads as false, and liveStatus carries the finer
// text when there is one.
#define KORVEL_YTDLP_VIDEO_INFO_FIELDS(Text, OptText, List, Format, Subtitle, Chapter)                       \
    Text id;                                                                                                 \
    Text title;                                                                                              \
    OptText description;                                                                                     \
    OptText uploader;                                                                                        \
    OptText uploaderId;                                                                                      \
    std::optional<uint64_t> durationSeconds;                                                                 \
    std::optional<uint64_t> viewCount;                                                                       \
    std::optional<uint64_t> likeCount;                                                                       \
    OptText uploadDate;                                                                                      \
    OptText thumbnail;                                                                                       \
    OptText webpageUrl;                                                                                      \
    OptText extractor;                                                                                       \
    List<Format> formats;                                                                                    \
    List<Subtitle> subtitles;                                                                                \
    List<Subtitle> automaticCaptions;                                                                        \
    List<Chapter> chapters;                                                                                  \
    bool isLive = false;                                                                                     \
    OptText liveStatus;                                                                                      \
    std::optional<int64_t> releaseTimestamp;                                                                 \
    OptText availability;

// percent and status are always there, while the byte counts, speed and remaining time can each be
// unknown on their own. An absent totalBytes therefore means that the size is not known, not that
// it is zero. The record as a whole is optional too: operation 51 is defined as answering
// ?YtProgress, so a line without progress needs no special values in these members.
#define KORVEL_YTDLP_PROGRESS_FIELDS(Text)                                                                   \
    double percent = 0;                                                                                      \
    std::optional<uint64_t> downloadedBytes;                                                                 \
    std::optional<uint64_t> totalBytes;                                                                      \
    std::optional<double> speed;                                                                             \
    std::optional<uint64_t> etaSeconds;                                                                      \
    Text status;

// Describes the playlist itself; its entries travel beside it as a separate list. videoCount is
// taken from yt-dlp's playlist_count and not from the number of entries returned, so the two can
// differ when only a range was asked for. webpageUrl is plain Text because YtDlpClient::playlist
// falls back to the requested address when yt-dlp names none.
#define KORVEL_YTDLP_PLAYLIST_INFO_FIELDS(Text, OptText)                                                     \
    Text id;                                                                                                 \
    Text title;                                                                                              \
    OptText uploader;                                                                                        \
    OptText uploaderId;                                                                                      \
    OptText thumbnail;                                                                                       \
    OptText description;                                                                                     \
    std::optional<uint32_t> videoCount;                                                                      \
    Text webpageUrl;

// Has the members of the playlist record with subscriberCount added between description and
// videoCount. From that point on the two layouts differ, so bytes of one cannot be read as the
// other. subscriberCount has 64 bits and videoCount 32; a reported video count that does not fit
// in 32 bits is sent as absent instead of being cut down.
#define KORVEL_YTDLP_CHANNEL_INFO_FIELDS(Text, OptText)                                                      \
    Text id;                                                                                                 \
    Text title;                                                                                              \
    OptText uploader;                                                                                        \
    OptText uploaderId;                                                                                      \
    OptText thumbnail;                                                                                       \
    OptText description;                                                                                     \
    std::optional<uint64_t> subscriberCount;                                                                 \
    std::optional<uint32_t> videoCount;                                                                      \
    Text webpageUrl;

// One entry of a playlist or channel listing; operations 46 and 48 both send a list of these.
// Listings run with --flat-playlist, which does not open each video, so many details can be
// missing, and most members are optional for that reason. id, title and url are plain Text and
// become empty when the entry lacks them, so a reader has to be ready for an entry with an empty
// url.
#define KORVEL_YTDLP_PLAYLIST_VIDEO_FIELDS(Text, OptText)                                                    \
    Text id;                                                                                                 \
    Text title;                                                                                              \
    Text url;                                                                                                \
    OptText thumbnail;                                                                                       \
    std::optional<uint64_t> durationSeconds;                                                                 \
    OptText channel;                                                                                         \
    OptText channelId;                                                                                       \
    std::optional<uint64_t> viewCount;                                                                       \
    OptText uploadDate;                                                                                      \
    OptText liveStatus;                                                                                      \
    std::optional<int64_t> releaseTimestamp;                                                                 \
    OptText availability;

// Carries the members of the playlist video plus description, but in another order: thumbnail
// follows channelId, and url comes only after uploadDate. searchResultsOf builds it by copying
// member by member from a playlist video, so a member added to both lists reaches search results
// only once it is copied there too. The description is read from the JSON separately, because the
// playlist video has no place for it.
#define KORVEL_YTDLP_SEARCH_RESULT_FIELDS(Text, OptText)                                                     \
    Text id;                                                                                                 \
    Text title;                                                                                              \
    OptText channel;                                                                                         \
    OptText channelId;                                                                                       \
    OptText thumbnail;                                                                                       \
    std::optional<uint64_t> durationSeconds;                                                                 \
    std::optional<uint64_t> viewCount;                                                                       \
    OptText uploadDate;                                                                                      \
    Text url;                                                                                                \
    OptText description;                                                                                     \
    OptText liveStatus;                                                                                      \
    std::optional<int64_t> releaseTimestamp;                                                                 \
    OptText availability;
