#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace korvel {

namespace bridge {
struct YtdlpToolArgs;
}

// One secret-bearing file of one yt-dlp run (a cookie lease, the private
// configuration): a 0600 file alone in its own 0700 folder inside a private
// root, removed with its folder when the lease is destroyed.
class YtDlpPrivateFile final {
public:
    static constexpr const char* kCookiesPrefix = ".korvel-ytdlp-cookies-";
    static constexpr const char* kCookiesName = "cookies.txt";
    static constexpr const char* kConfigPrefix = ".korvel-ytdlp-auth-";
    static constexpr const char* kConfigName = "headers.conf";
    static constexpr const char* kWebViewPrefix = ".dunvale-ytdlp-webview-";
    static constexpr const char* kWebViewPage = "watch.html";

    // Throws YtDlpException (unknown) when the folder or file cannot be made.
    static std::unique_ptr<YtDlpPrivateFile> create(const QString& privateRoot, const char* folderPrefix,
                                                    const char* fileName, const QByteArray& content);
    ~YtDlpPrivateFile();
    YtDlpPrivateFile(const YtDlpPrivateFile&) = delete;
    YtDlpPrivateFile& operator=(const YtDlpPrivateFile&) = delete;

    const QString& path() const { return m_path; }

private:
    YtDlpPrivateFile(QString folder, QString path);
    QString m_folder;
    QString m_path;
};

// Every yt-dlp run through the engine passes its tool arguments here first: a
// proxy with credentials leaves `tool.proxyUrl` for a private configuration
// file under `privateRoot` (a private folder that exists), named in
// `tool.configFile`; any other proxy stays, normalised. The file lives as long
// as the returned lease, none when nothing secret was there. Throws
// YtDlpException (unknown) when the file cannot be made.
std::unique_ptr<YtDlpPrivateFile> keepToolSecretsPrivate(bridge::YtdlpToolArgs& tool, const QString& privateRoot);

} // namespace korvel
