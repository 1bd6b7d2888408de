#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class LibraryOrganizationScope;
class LibraryRepository;

// What decides whether the files of one TikTok post get a library folder of
// their own, and where it goes.
struct TikTokPostLibraryRequest {
    VideoInfo info;
    std::shared_ptr<LibraryRepository> repository;
    // The parent of the post's folder; none is the Library Root.
    std::optional<QString> defaultCollection;
    int outputCount = 0;
    TikTokDownloadOptions options;
    QString libraryRoot;
    bool usesLibraryFolders = false;
    // A start that already runs inside an organisation scope keeps it.
    bool hasScope = false;
};

// The scope the post's downloads run in (none: not organised) and the
// provisional collection made for it, dropped again when nothing was filed.
struct TikTokPostLibraryPlan {
    std::shared_ptr<LibraryOrganizationScope> scope;
    std::optional<QString> provisionalCollectionId;
};

namespace TikTokPostLibraryOrganizer {

// "TikTok - @user - id" from the post URL, else "TikTok - " and the title,
// made a valid collection name; throws for a malformed percent-encoded user.
QString collectionName(const VideoInfo& info);

// Throws when the collections cannot be read or the name cannot be built.
QCoro::Task<TikTokPostLibraryPlan> plan(TikTokPostLibraryRequest request);
QCoro::Task<> discardIfEmpty(std::shared_ptr<LibraryRepository> repository, QString collectionId, QString root);

// Runs the action inside the post's scope; a provisional collection is
// discarded afterwards when it received nothing, also after a failure.
template <class T>
QCoro::Task<T> run(TikTokPostLibraryRequest request,
                   std::function<QCoro::Task<T>(std::shared_ptr<LibraryOrganizationScope>)> action)
{
    const std::shared_ptr<LibraryRepository> repository = request.repository;
    const QString root = request.libraryRoot;
    auto planning = plan(std::move(request));
    const TikTokPostLibraryPlan planned = co_await std::move(planning);
    auto acting = action(planned.scope);
    if (!planned.provisionalCollectionId)
        co_return co_await std::move(acting);
    const Caught<T> acted = co_await caught(std::move(acting));
    auto discarding = discardIfEmpty(repository, *planned.provisionalCollectionId, root);
    co_await std::move(discarding);
    co_return acted.dataOrThrow();
}

} // namespace TikTokPostLibraryOrganizer

} // namespace korvel
