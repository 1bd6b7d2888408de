#include "features/download_submission/data/tiktok_post_library_organizer.h"

#include "core/errors/app_exception.h"
#include "core/utils/files/file_utils.h"
#include "features/library/data/library_repository.h"
#include "features/library/domain/collection_name_policy.h"
#include "features/library/domain/library_organization_scope.h"

#include <QRegularExpression>

namespace korvel {

namespace {

constexpr int kTikTokPostNameCodePoints = 120;

int tiktokHexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Strict decoding: a stray "%" or bytes that are not UTF-8 are an error,
// not text to guess at.
QString decodeTikTokUserName(const QString& encoded)
{
    const auto malformed = [&encoded] {
        return AppException::validation(QStringLiteral("Malformed user name in TikTok URL: ") + encoded);
    };
    QByteArray bytes;
    qsizetype plain = 0;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != QLatin1Char('%'))
            continue;
        const int high = i + 2 < encoded.size() ? tiktokHexValue(encoded.at(i + 1)) : -1;
        const int low = high >= 0 ? tiktokHexValue(encoded.at(i + 2)) : -1;
        if (low < 0)
            throw malformed();
        bytes += encoded.mid(plain, i - plain).toUtf8();
        bytes += char(high * 16 + low);
        i += 2;
        plain = i + 1;
    }
    bytes += encoded.mid(plain).toUtf8();
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes)
        throw malformed();
    return decoded;
}

QString firstCodePoints(const QString& text, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

TikTokPostLibraryPlan makeTikTokPostPlan(std::optional<QString> collectionId,
                                         std::optional<LibraryProvisionalCollection> provisional)
{
    TikTokPostLibraryPlan plan;
    plan.provisionalCollectionId = provisional ? std::optional(provisional->id) : std::nullopt;
    plan.scope = std::make_shared<LibraryOrganizationScope>(std::move(collectionId), std::nullopt,
                                                            std::move(provisional), std::nullopt);
    return plan;
}

} // namespace

QString TikTokPostLibraryOrganizer::collectionName(const VideoInfo& info)
{
    static const QRegularExpression post(QStringLiteral("/@([^/]+)/(?:video|photo)/(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = post.match(info.url);
    const QString raw = match.hasMatch()
                            ? QStringLiteral("TikTok - @") + decodeTikTokUserName(match.captured(1)) +
                                  QStringLiteral(" - ") + match.captured(2)
                            : QStringLiteral("TikTok - ") + info.title;
    return CollectionNamePolicy::normalize(
               firstCodePoints(FileUtils::sanitizeFilename(raw), kTikTokPostNameCodePoints))
        .name;
}

QCoro::Task<TikTokPostLibraryPlan> TikTokPostLibraryOrganizer::plan(TikTokPostLibraryRequest request)
{
    if (!request.options.createLibraryFolder || request.outputCount <= 1 || !request.usesLibraryFolders ||
        request.hasScope)
        co_return TikTokPostLibraryPlan{};
    const QString name = collectionName(request.info);
    const QString key = CollectionNamePolicy::normalize(name).key;
    auto listing = request.repository->getCollections();
    const auto collections = co_await std::move(listing);
    for (const LibraryCollection& c : collections.dataOrThrow()) {
        if (c.parentId == request.defaultCollection && c.nameKey == key)
            co_return makeTikTokPostPlan(c.id, std::nullopt);
    }
    LibraryProvisionalCollection provisional;
    provisional.id = newLibraryCollectionId();
    provisional.name = name;
    provisional.parentId = request.defaultCollection;
    co_return makeTikTokPostPlan(std::nullopt, std::move(provisional));
}

QCoro::Task<> TikTokPostLibraryOrganizer::discardIfEmpty(std::shared_ptr<LibraryRepository> repository,
                                                          QString collectionId, QString root)
{
    // A collection that received files stays; its discard refuses and that is fine.
    auto discarding = repository->discardProvisionalCollection(std::move(collectionId), std::move(root));
    co_await std::move(discarding);
}

} // namespace korvel
