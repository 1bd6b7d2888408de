#include "features/extraction/domain/usecases/extraction_request.h"

namespace korvel {

QString ExtractionRequest::engineName() const
{
    return toString(engine).section(QLatin1Char('.'), -1);
}

QString ExtractionRequest::key() const
{
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()); };
    const QStringList parts{url.trimmed(),
                            engineName(),
                            text(cookiesFile),
                            text(cookiesFromBrowser),
                            text(cookiesFromBrowserFallback),
                            cookiesFromBrowserFallbackChain.value_or(QStringList()).join(QChar(0)),
                            text(proxyUrl),
                            stopOnLoginRequired ? QStringLiteral("true") : QStringLiteral("false"),
                            text(sourcePageTitle),
                            text(sourcePageThumbnail),
                            text(preferredResolvedMediaUrl)};
    return parts.join(QChar(1));
}

} // namespace korvel
