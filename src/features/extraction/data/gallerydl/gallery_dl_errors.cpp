#include "features/extraction/data/gallerydl/gallery_dl_errors.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_is.h"
#include "core/utils/process/process_errors.h"
#include "features/extraction/data/gallerydl/gallery_dl_proxy_config.h"

#include <QRegularExpression>

namespace korvel::GalleryDlErrors {

namespace {

// The text without its links, so that their paths and ids are not read as words.
QString withoutLinks(const QString& lower)
{
    static const QRegularExpression links(QStringLiteral(R"(\b[a-z][a-z0-9+.-]*://\S+)"));
    QString text = lower;
    return text.replace(links, QStringLiteral(" "));
}

// A word counts where it starts a word ("ConnectionError" holds "connection",
// "catalogue" holds no "login"); a status code only as a number of its own.
bool hasToken(const QString& text, const QString& token)
{
    const bool numeric = token.front().isDigit();
    const QString pattern = numeric ? QStringLiteral(R"((?<![\w.])%1(?!\w))") : QStringLiteral(R"((?<![a-z0-9])%1)");
    return QRegularExpression(pattern.arg(QRegularExpression::escape(token))).match(text).hasMatch();
}

bool hasAnyToken(const QString& text, std::initializer_list<const char*> tokens)
{
    for (const char* token : tokens) {
        if (hasToken(text, QLatin1String(token)))
            return true;
    }
    return false;
}

bool containsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

} // namespace

bool looksLikeTikTokPhotoAuthWall(const QString& lowerText)
{
    const QString text = withoutLinks(lowerText);
    return hasToken(text, QStringLiteral("403"))
           || containsAny(text, {"forbidden", "javascript challenge", "failed to extract post", "unable to extract post"});
}

bool asksForLogin(const QString& text)
{
    const QString words = withoutLinks(text.toLower());
    return hasAnyToken(words, {"login", "authentication", "401"});
}

GalleryDlException parseError(const QString& stderrText, bool tiktokPhotoWithoutCookies)
{
    const QString lower = stderrText.toLower();
    const QString words = withoutLinks(lower);
    if (tiktokPhotoWithoutCookies && looksLikeTikTokPhotoAuthWall(lower)) {
        return GalleryDlException(GalleryDlErrorType::loginRequired,
                                  QStringLiteral("TikTok photo access requires a signed-in session — open TikTok and "
                                                 "sign in, then retry."));
    }
    if (words.contains(QStringLiteral("no results"))) {
        return GalleryDlException(GalleryDlErrorType::noResults,
                                  QStringLiteral("No results found: ") + truncate(stderrText, 200));
    }
    if (containsAny(words, {"no suitable extractor", "unsupported url"})) {
        return GalleryDlException(GalleryDlErrorType::unsupportedUrl,
                                  QStringLiteral("URL not supported by gallery-dl: ") + truncate(stderrText, 200));
    }
    if (hasAnyToken(words, {"login", "authentication", "401"})) {
        return GalleryDlException(GalleryDlErrorType::loginRequired,
                                  QStringLiteral("Login required — add cookies for this platform"));
    }
    if (hasToken(words, QStringLiteral("429")) || words.contains(QStringLiteral("rate limit"))) {
        return GalleryDlException(GalleryDlErrorType::rateLimited, QStringLiteral("Rate limited — try again later"));
    }
    if (hasAnyToken(words, {"connection", "timeout", "network"})) {
        return GalleryDlException(GalleryDlErrorType::networkError,
                                  QStringLiteral("Network error: ") + truncate(stderrText, 200));
    }
    return GalleryDlException(GalleryDlErrorType::unknown, truncate(stderrText, 300));
}

std::optional<QString> extractErrorMessage(const QString& stderrText)
{
    QStringList lines;
    for (const QString& line : stderrText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    if (lines.isEmpty())
        return std::nullopt;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString lower = it->toLower();
        if (lower.contains(QStringLiteral("[error]")) || lower.contains(QStringLiteral("error:"))
            || lower.contains(QStringLiteral("exception")))
            return truncate(*it, 200);
    }
    for (const QString& line : lines) {
        if (line.toLower().contains(QStringLiteral("javascript challenge")))
            return QStringLiteral("Site challenge could not be completed");
    }
    return truncate(lines.last(), 200);
}

QString truncate(const QString& text, int max)
{
    return text.size() > max ? text.left(std::max(0, max - 3)) + QStringLiteral("...") : text;
}

std::exception_ptr runFailure(const std::exception_ptr& error, const GalleryDlException& timedOut,
                              const QString& context, const std::optional<QString>& proxyUrl)
{
    if (errorIs<ProcessTimeoutException>(error))
        return std::make_exception_ptr(timedOut);
    if (errorIs<GalleryDlException>(error) || errorIs<ProcessCancelledException>(error))
        return error;
    return std::make_exception_ptr(GalleryDlException(
        GalleryDlErrorType::unknown, context + GalleryDlProxyConfig::redactCredentials(errorText(error), proxyUrl)));
}

} // namespace korvel::GalleryDlErrors
