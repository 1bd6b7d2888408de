#pragma once

#include "features/url_intake/domain/browser_fallback.h"

namespace korvel {

class StartReports;
class UrlField;

// The home URL field's browser fallback: the field's URL once its extraction
// failed with a kind that offers the browser. A new start forgets it, and so
// does a text that is another URL; a success of that URL empties the field,
// which forgets it too.
class UrlFieldBrowserFallback final : public BrowserFallback {
    Q_OBJECT
public:
    // Follows `field` and `starts` while they live.
    UrlFieldBrowserFallback(UrlField& field, StartReports& starts, QObject* parent = nullptr);

    std::optional<QString> url() const override { return m_url; }
    // The extraction of `url`, which the field holds, failed with `kind`.
    void noteFailure(const QString& url, DownloadErrorCode kind);

private:
    void set(std::optional<QString> url);

    std::optional<QString> m_url;
};

} // namespace korvel
