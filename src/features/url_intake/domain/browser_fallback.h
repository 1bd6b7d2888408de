#pragma once

#include "features/download_model/domain/entities/download_error_code.h"

#include <QObject>
#include <QString>
#include <optional>

namespace korvel {

// A failure kind after which the site's own page may still show what the
// extractor could not: the video was not found, the extractor is out of
// date, or the content or its formats are unavailable.
inline bool offersBrowserFallback(DownloadErrorCode kind) {
    switch (kind) {
    case DownloadErrorCode::videoNotFound:
    case DownloadErrorCode::extractorOutdated:
    case DownloadErrorCode::contentUnavailable:
    case DownloadErrorCode::formatUnavailable:
        return true;
    default:
        return false;
    }
}

// The URL whose extraction last failed with a kind that offers the browser,
// as the header reads it: its download button offers to open the page while
// the field holds that URL.
class BrowserFallback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // None while no such failure is remembered.
    virtual std::optional<QString> url() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace korvel
