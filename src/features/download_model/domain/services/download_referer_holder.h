#pragma once

#include "core/providers/provider.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

using HeaderMap = QMap<QString, QString>;

// The browser context in which a media URL was seen.
struct SniffContext {
    QString referer;
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<HeaderMap> headers;
    std::optional<QMap<QString, HeaderMap>> requestHeadersByOrigin;
    bool isHlsManifest = false;
    // The format a platform catalog's entry of the page stands for; the page
    // is then the address downloaded.
    std::optional<QString> formatId;

    bool operator==(const SniffContext&) const = default;
};

// The format a page's catalog entry chose, taken once by the decision that
// follows the extraction of that page.
class PageFormatChoices {
public:
    virtual ~PageFormatChoices() = default;
    virtual std::optional<QString> takeFormat(const QString& pageUrl) = 0;
};

// A context that travels with one chain of calls instead of the shared map:
// callers pass it down explicitly, and lookups consult it before the map.
struct ScopedSniffContext {
    QString mediaUrl;
    SniffContext context;
};
using SniffScope = std::optional<ScopedSniffContext>;

// Remembers, per media URL, the page context a server expects requests to
// come from. The shared map holds at most 32 URLs, oldest evicted first.
class DownloadRefererHolder final : public PageFormatChoices {
public:
    static constexpr int capacity = 32;

    std::optional<SniffContext> stamp(const QString& mediaUrl, const QString& referer,
                                      const std::optional<QString>& title,
                                      const std::optional<QString>& thumbnail = {},
                                      const std::optional<HeaderMap>& headers = {},
                                      const std::optional<QMap<QString, HeaderMap>>& requestHeadersByOrigin = {},
                                      bool isHlsManifest = false);
    // The scope to pass down a chain that must carry this context.
    static SniffScope scopeFor(const QString& mediaUrl, const SniffContext& context);

    std::optional<QString> lookup(const QString& mediaUrl, const SniffScope& scope = {}) const;
    std::optional<QString> lookupTitle(const QString& mediaUrl, const SniffScope& scope = {}) const;
    std::optional<QString> lookupThumbnail(const QString& mediaUrl, const SniffScope& scope = {}) const;
    std::optional<HeaderMap> lookupHeaders(const QString& mediaUrl, const SniffScope& scope = {}) const;
    std::optional<QMap<QString, HeaderMap>> lookupRequestHeadersByOrigin(const QString& mediaUrl,
                                                                         const SniffScope& scope = {}) const;
    bool isHlsManifest(const QString& mediaUrl, const SniffScope& scope = {}) const;
    QString resolveExtractedTitle(const QString& mediaUrl, const QString& extractedTitle,
                                  const SniffScope& scope = {}) const;
    // Marks the context stamped for `pageUrl` as the choice of `formatId`;
    // nothing without one.
    void chooseFormat(const QString& pageUrl, const QString& formatId);
    // The format chosen for exactly `pageUrl`, forgotten as it is read: a
    // later paste of the page asks again.
    std::optional<QString> takeFormat(const QString& pageUrl) override;
    void remove(const QString& mediaUrl);
    int size() const { return int(m_byUrl.size()); }

private:
    std::optional<SniffContext> exactEntryFor(const QString& mediaUrl, const SniffScope& scope) const;
    std::optional<SniffContext> entryFor(const QString& mediaUrl, const SniffScope& scope) const;

    // Insertion order is the eviction order.
    QList<std::pair<QString, SniffContext>> m_byUrl;
};

// The one holder of the process: what extraction and a start stamp, a retry
// and the engine read, and a deletion forgets.
extern const Provider<DownloadRefererHolder> downloadRefererHolderProvider;

} // namespace korvel
