#include "features/browser/domain/browser_artifact_manifest.h"

#include "features/browser/domain/browser_release_error.h"

#include <QRegularExpression>
#include <array>

namespace korvel::browser {

namespace {
constexpr qint64 kMinArchiveBytes = 10LL << 20;
constexpr qint64 kMaxArchiveBytes = 1LL << 30;

QString manifestText(const Json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}
} // namespace

bool isJsonIntegerIn(const Json& value, qint64 low, qint64 high) {
    if (value.is_number_unsigned())
        return value.get<quint64>() >= quint64(low) && value.get<quint64>() <= quint64(high);
    return value.is_number_integer() && value.get<qint64>() >= low && value.get<qint64>() <= high;
}

bool isReleaseVersion(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(?:-[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
    return pattern.match(text).hasMatch();
}

bool isReleaseSequence(const Json& value) {
    return isJsonIntegerIn(value, 1, kMaxReleaseSequence);
}

bool isPlainHttpsUrl(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty() && !url.hasFragment() && (url.port() == -1 || url.port() == 443);
}

KorvelBrowserArtifactManifest KorvelBrowserArtifactManifest::fromJson(const Json& payload,
                                                                      const QSet<QString>& allowedHosts,
                                                                      const QUrl& manifestUrl) {
    static constexpr std::array<const char*, 5> kMembers{"version", "releaseSequence", "downloadUrl",
                                                         "sha256", "sizeBytes"};
    if (!payload.is_object() || payload.size() != kMembers.size())
        throw BrowserReleaseError("browser_manifest_schema_invalid");
    for (const char* member : kMembers)
        if (!payload.contains(member))
            throw BrowserReleaseError("browser_manifest_schema_invalid");

    static const QRegularExpression digest(QStringLiteral("^[a-fA-F0-9]{64}$"));
    const Json& version = payload["version"];
    const Json& sequence = payload["releaseSequence"];
    const Json& download = payload["downloadUrl"];
    const Json& sha256 = payload["sha256"];
    const Json& size = payload["sizeBytes"];
    if (!version.is_string() || !isReleaseVersion(manifestText(version)) || !isReleaseSequence(sequence) ||
        !download.is_string() || !sha256.is_string() || !digest.match(manifestText(sha256)).hasMatch() ||
        !isJsonIntegerIn(size, kMinArchiveBytes, kMaxArchiveBytes))
        throw BrowserReleaseError("browser_manifest_fields_invalid");

    const QUrl downloadUrl(manifestText(download), QUrl::StrictMode);
    if (!isPlainHttpsUrl(downloadUrl) || downloadUrl.isRelative() ||
        !allowedHosts.contains(downloadUrl.host().toLower()))
        throw BrowserReleaseError("browser_download_origin_invalid");
    if (manifestUrl.scheme() != QLatin1String("https"))
        throw BrowserReleaseError("browser_manifest_origin_invalid");

    return {manifestText(version), sequence.get<qint64>(), downloadUrl, manifestText(sha256).toLower(),
            size.get<qint64>()};
}

} // namespace korvel::browser
