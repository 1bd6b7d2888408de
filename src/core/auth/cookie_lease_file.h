#pragma once

#include <QString>
#include <memory>

namespace korvel {

// One Netscape cookie file handed to a tool run: 0600, created new (never
// over an existing name) in the private cookie folder, deleted when the
// lease is destroyed at the end of the run.
class CookieLeaseFile final {
public:
    static constexpr const char* kPrefix = "korvel_cookie_lease_";

    // Makes the folder private first (privateCookieFolder). Throws
    // AppException::storage when the folder or the file cannot be made.
    static std::unique_ptr<CookieLeaseFile> create(const QString& folder, const QString& cookieText);
    ~CookieLeaseFile();
    CookieLeaseFile(const CookieLeaseFile&) = delete;
    CookieLeaseFile& operator=(const CookieLeaseFile&) = delete;

    const QString& path() const { return m_path; }

private:
    explicit CookieLeaseFile(QString path);
    QString m_path;
};

// Creates the folder (with its parents) when missing and makes sure it is a
// real folder of the current user that nobody else can enter: mode 0700,
// not a link. Throws AppException::storage otherwise.
void privateCookieFolder(const QString& folder);

// A cookie file leased for one run, deleted when its last holder lets go.
using CookieLease = std::shared_ptr<const CookieLeaseFile>;

// The private cookie folder under the application support folder.
QString cookieFolderUnder(const QString& supportFolder);

} // namespace korvel
