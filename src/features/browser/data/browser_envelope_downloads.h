#pragma once

#include "core/errors/result.h"
#include "features/browser/data/browser_credential_sanitizers.h"
#include "features/browser/domain/browser_download_envelope.h"

#include <QCoroTask>
#include <variant>

namespace korvel::browser {

// What a V2 hand-over needs of the downloads: one row for a validated
// envelope, started as the user's settings and active preset say. The
// downloads implement it, since they build on the browser and not the
// other way round.
class BrowserEnvelopeDownloads {
public:
    virtual ~BrowserEnvelopeDownloads() = default;

    // Success once the row of the envelope's intent exists. A refusal (a subtitle the preset
    // needs, an unconfirmed Library Root, the start's own refusals) is a
    // failure; an envelope this build cannot carry out throws before
    // anything is stored.
    virtual QCoro::Task<Result<std::monostate>> materialize(BrowserDownloadEnvelope envelope,
                                                              BrowserSessionCredentials credentials) = 0;
};

} // namespace korvel::browser
