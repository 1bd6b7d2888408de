#include "features/download_model/domain/entities/download_error_code.h"

#include "core/utils/enum_names.h"

#include <QStringList>

namespace korvel {
namespace {
constexpr EnumNameTable<DownloadErrorCode, 28> kNames{
    "networkOffline",     "networkTimeout",   "serverError",        "connectionRefused",    "sslError",
    "videoNotFound",      "extractorOutdated", "geoRestricted",     "loginRequired",        "membershipRequired",
    "ageRestricted",      "formatUnavailable", "rateLimited",       "circuitBreakerOpen",   "botWall",
    "accessDenied",       "contentUnavailable", "ytdlpBinaryMissing", "binaryNotAvailable", "ffmpegError",
    "jsRuntimeUnavailable", "potUnavailable",  "browserContextRequired", "cookieDbLocked", "diskFull",
    "permissionDenied",   "pathNotFound",      "unknown"};

const QString kColon = QStringLiteral(":");
} // namespace

QString toString(DownloadErrorCode code) { return enumName(kNames, code); }

std::optional<DownloadErrorCode> downloadErrorCodeFromString(const QString& name)
{
    return enumFromName(kNames, name);
}

namespace DownloadErrorCodeX {

QString toStoredMessage(DownloadErrorCode code, const QString& detail)
{
    QString text = detail.trimmed();
    // A detail that already carries a stored prefix must not be prefixed twice.
    for (qsizetype colon = text.indexOf(kColon); colon >= 0; colon = text.indexOf(kColon)) {
        if (!downloadErrorCodeFromString(text.left(colon)))
            break;
        text = text.mid(colon + 1).trimmed();
    }
    return toString(code) + kColon + text;
}

std::optional<DownloadErrorCode> fromStoredMessage(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const QString& text = *stored;
    const qsizetype colon = text.indexOf(kColon);
    if (colon >= 0) {
        if (const auto code = downloadErrorCodeFromString(text.left(colon)))
            return code;
        if (text.startsWith(QStringLiteral("vault_download_failed:"))) {
            const QString first = text.mid(colon + 1).split(kColon).first();
            return downloadErrorCodeFromString(first).value_or(DownloadErrorCode::unknown);
        }
    }
    const QString enginePrefixes[] = {QStringLiteral("vault_retry_engine_error_"),
                                      QStringLiteral("vault_download_engine_error_")};
    for (const QString& prefix : enginePrefixes) {
        if (text.startsWith(prefix))
            return downloadErrorCodeFromString(text.mid(prefix.size())).value_or(DownloadErrorCode::unknown);
    }
    if (text.startsWith(QStringLiteral("vault_")))
        return DownloadErrorCode::unknown;
    return std::nullopt;
}

QString normalizeStoredMessage(const QString& stored)
{
    return toStoredMessage(fromStoredMessage(stored).value_or(DownloadErrorCode::unknown), stored);
}

std::optional<QString> detailFromStoredMessage(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const qsizetype colon = stored->indexOf(kColon);
    return colon < 0 ? *stored : stored->mid(colon + 1);
}

bool isRetryable(DownloadErrorCode code)
{
    switch (code) {
    case DownloadErrorCode::networkOffline:
    case DownloadErrorCode::networkTimeout:
    case DownloadErrorCode::serverError:
    case DownloadErrorCode::connectionRefused:
    case DownloadErrorCode::sslError:
    case DownloadErrorCode::rateLimited:
    case DownloadErrorCode::circuitBreakerOpen:
    case DownloadErrorCode::botWall:
        return true;
    default:
        return false;
    }
}

QString localizationName(DownloadErrorCode code)
{
    switch (code) {
    case DownloadErrorCode::potUnavailable:
        return toString(DownloadErrorCode::jsRuntimeUnavailable);
    case DownloadErrorCode::browserContextRequired:
        return toString(DownloadErrorCode::contentUnavailable);
    default:
        return toString(code);
    }
}

QString titleKey(DownloadErrorCode code) { return QStringLiteral("errorFeedback.title.") + localizationName(code); }

QString hintKey(DownloadErrorCode code)
{
    if (code == DownloadErrorCode::browserContextRequired)
        return QStringLiteral("browser.mediaSniffOpenSpecificVideo");
    return QStringLiteral("errorFeedback.hint.") + localizationName(code);
}

QString title(DownloadErrorCode code, const TextLookup& tr) { return tr(titleKey(code)); }
QString hint(DownloadErrorCode code, const TextLookup& tr) { return tr(hintKey(code)); }

} // namespace DownloadErrorCodeX
} // namespace korvel
