#pragma once

#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>

namespace korvel {

// One TikTok post, resolved through the outside TikTok resolver service.
class TikwmDirectMediaBrowseAdapter final : public SourceBrowseAdapter {
public:
    explicit TikwmDirectMediaBrowseAdapter(std::shared_ptr<TikTokPostResolver> posts);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // The numeric post id from the resolved files' names, else from the URL path.
    static std::optional<QString> canonicalPostId(const GalleryDlInfo& info, const QString& input);

private:
    std::shared_ptr<TikTokPostResolver> m_posts;
};

} // namespace korvel
