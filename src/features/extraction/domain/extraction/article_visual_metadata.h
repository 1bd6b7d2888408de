#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

struct StructuredArticleMediaCandidate {
    QString contentUrl;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
    std::optional<std::chrono::milliseconds> duration;
};

struct ArticleVisualMetadata {
    QList<std::optional<QString>> videoPosterUrls;
    QList<StructuredArticleMediaCandidate> structuredMedia;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> thumbnailUrl;
};

// Where the extraction reads the media an article page publishes.
class ArticleMetadataSource {
public:
    virtual ~ArticleMetadataSource() = default;
    // The page's metadata; every problem gives the empty result.
    virtual QCoro::Task<ArticleVisualMetadata> load(QString url, std::optional<QString> proxyUrl) = 0;
};

} // namespace korvel
