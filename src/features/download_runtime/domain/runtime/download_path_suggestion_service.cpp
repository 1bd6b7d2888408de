/*
 * Picks the folder a new download is saved in and creates it on request. A fixed table turns
 * platform and media kind into a sub-folder name, which the caller passes back in to be joined
 * under the brand folder. Building the path is pure string work; only resolveAndCreate reaches the
 * disk, and it returns the same path that buildOutputPath gives.
 */
#include "features/download_runtime/domain/runtime/download_path_suggestion_service.h"

#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/file_utils.h"

#include <QDir>
#include <array>

namespace korvel {

namespace {

// Plain literals keep the table constexpr; a QString is made only for the name looked up.
struct Folders {
    const char* video;
    const char* audio;
    const char* image;
    const char* subtitle;
};

// Indexed by VideoPlatform.
constexpr std::array<Folders, 15> kFolders{{
    {"YouTube Videos", "YouTube Music", "YouTube", "YouTube Subtitles"},
    {"TikTok Videos", "TikTok Music", "TikTok", "TikTok Subtitles"},
    {"Instagram Reels", "Instagram", "Instagram Photos", "Instagram Subtitles"},
    {"Facebook Videos", "Facebook", "Facebook", "Facebook Subtitles"},
    {"Twitter Videos", "Twitter", "Twitter", "Twitter Subtitles"},
    {"Reddit Videos", "Reddit", "Reddit", "Reddit Subtitles"},
    {"Pinterest", "Pinterest", "Pinterest Photos", "Pinterest Subtitles"},
    {"Vimeo Videos", "Vimeo", "Vimeo", "Vimeo Subtitles"},
    {"Dailymotion Videos", "Dailymotion", "Dailymotion", "Dailymotion Subtitles"},
    {"SoundCloud", "SoundCloud Music", "SoundCloud", "SoundCloud Subtitles"},
    {"Bilibili Videos", "Bilibili Music", "Bilibili", "Bilibili Subtitles"},
    {"LinkedIn Videos", "LinkedIn", "LinkedIn", "LinkedIn Subtitles"},
    {"Douyin Videos", "Douyin", "Douyin", "Douyin Subtitles"},
    {"Threads Videos", "Threads", "Threads Photos", "Threads Subtitles"},
    {"Videos", "Music", "Images", "Subtitles"},
}};
// The last of the 15 rows holds the names without a platform, so `unknown` has to stay at index
// 14. The order of the rows before it is not checked here and must follow the enum by hand.
static_assert(int(VideoPlatform::unknown) == 14);

QString brandWord(Brand brand) {
    return byBrand(brand, QStringLiteral("Korvel"), QStringLiteral("Murello"), QStringLiteral("Ostrane"),
                   QStringLiteral("Dunvale"));
}

} // namespace

DownloadPathSuggestionService::DownloadPathSuggestionService(Brand brand)
    : m_brand(brand) {}

QString DownloadPathSuggestionService::brandFolder() const {
    return brandWord(m_brand) + QStringLiteral(" App Downloader");
}

// The index is not range-checked, so the platform must be one of the table's 0 to 14. For example,
// `unknown` with audio reads row 14 and gives "Music".
QString DownloadPathSuggestionService::suggestSubdirectory(VideoPlatform platform, MediaType mediaKind) {
    const Folders& folders = kFolders[size_t(platform)];
    switch (mediaKind) {
    case MediaType::audio:
        return QString::fromLatin1(folders.audio);
    case MediaType::image:
        return QString::fromLatin1(folders.image);
    case MediaType::subtitle:
        return QString::fromLatin1(folders.subtitle);
    case MediaType::video:
        break;
    }
    return QString::fromLatin1(folders.video);
}

QString DownloadPathSuggestionService::buildOutputPath(const QString& baseFolder, const QString& subfolder,
                                                       bool organise) const {
    if (!organise)
        return baseFolder;
    // With base "/data", the brand word "Korvel" and sub-folder "Music" this gives "/data/Korvel
    // App Downloader/Music". QDir::filePath returns an absolute name unchanged, so the sub-folder
    // must be relative.
    return QDir(QDir(baseFolder).filePath(brandFolder())).filePath(subfolder);
}

// The strings are taken by value because the coroutine still needs them after it suspends, when a
// caller's temporaries may be gone.
QCoro::Task<QString> DownloadPathSuggestionService::resolveAndCreate(QString baseFolder, QString subfolder,
                                                                     bool organise) const {
    const QString folder = buildOutputPath(baseFolder, subfolder, organise);
    std::optional<QString> failure;
    try {
        auto creating = FileUtils::ensureDirectoryExists(folder);
        co_await std::move(creating);
    } catch (const FileSystemException& error) {
        failure = error.message();
    }
    // Only a FileSystemException is turned into the permission error; other exceptions reach the
    // awaiter as they are. Both texts go into one arg call, so a "%2" inside the failure message
    // is not taken for a placeholder.
    if (failure)
        throw AppException::permission(
            QStringLiteral("Cannot create download folder: %1 at %2").arg(*failure, folder), folder);
    co_return folder;
}

} // namespace korvel
