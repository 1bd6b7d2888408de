#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

// The configuration file that carries a proxy (with its credentials) to one
// gallery-dl run; the proxy never appears on the command line. The folder
// and the file go away when the last holder lets go.
class SensitiveGalleryDlConfig final {
public:
    SensitiveGalleryDlConfig(QString path, QString directory);
    ~SensitiveGalleryDlConfig();
    SensitiveGalleryDlConfig(const SensitiveGalleryDlConfig&) = delete;
    SensitiveGalleryDlConfig& operator=(const SensitiveGalleryDlConfig&) = delete;

    const QString& path() const { return m_path; }
    const QString& directory() const { return m_directory; }
    // Deletes the folder with its contents; never throws.
    void remove();

private:
    QString m_path;
    QString m_directory;
};

namespace GalleryDlProxyConfig {
// The compact JSON content, or none without a proxy. Throws
// TextFormatException("invalid_proxy_url") for a proxy it cannot use.
std::optional<QByteArray> buildContents(const std::optional<QString>& proxyUrl);
// Writes the file as 0600 in a new 0700 folder ".dunvale-gallery-proxy-XXXXXX"
// under `privateRoot`; none without a proxy. A failed write leaves no folder.
std::unique_ptr<SensitiveGalleryDlConfig> write(const std::optional<QString>& proxyUrl, const QString& privateRoot);
// The arguments that hand a written file to gallery-dl, first on its command
// line; none without a file. "-c" reads a JSON file in every release;
// "--config-json" exists only in newer ones, and older releases such as
// Debian 12's refuse the whole run over it.
QStringList arguments(const SensitiveGalleryDlConfig* config);
// The text with the proxy's user information hidden, as written and as decoded.
QString redactCredentials(const QString& text, const std::optional<QString>& proxyUrl);
} // namespace GalleryDlProxyConfig

} // namespace korvel
