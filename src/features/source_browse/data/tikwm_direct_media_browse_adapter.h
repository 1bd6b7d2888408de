#pragma once

#include "features/source_browse/domain/source_browse_adapter.h"

#include <functional>

namespace korvel {

struct GalleryDlInfo;

// One TikTok post, resolved through the outside TikTok resolver service.
class TikwmDirectMediaBrowseAdapter final : public SourceBrowseAdapter {
public:
    // Throws when the post cannot be resolved.
    using PostInfoExtractor =
        std::function<QCoro::Task<GalleryDlInfo>(QString url, std::optional<QString> proxyUrl)>;

    explicit TikwmDirectMediaBrowseAdapter(PostInfoExtractor extractInfo);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // The numeric post id from the resolved files' names, else from the URL path.
    static std::optional<QString> canonicalPostId(const GalleryDlInfo& info, const QString& input);

private:
    PostInfoExtractor m_extractInfo;
};

} // namespace korvel
