// A Netscape cookie file as the app reads one: the gallery transfer's
// cookie jar, and the cookie text the companion browser hands over, which
// is checked, sanitised and merged with a Cookie header. The first line of
// the input is the URL the cookies are asked for; the rest is the file.
#include "features/browser/data/browser_credential_sanitizers.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/domain/browser_format_error.h"
#include "features/extraction/data/gallerydl/gallery_direct_transfer.h"
#include "fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::browser;

namespace {

constexpr qint64 kNow = 1'767'000'000;

const QString& jarPath() {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("cookies.txt"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype firstBreak = input.indexOf('\n');
    if (firstBreak < 0)
        return 0;
    const QUrl url(QString::fromUtf8(input.left(firstBreak)));
    const QByteArray jar = input.mid(firstBreak + 1);
    const QString text = QString::fromUtf8(jar);

    QFile file(jarPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jar) != jar.size())
        std::abort();
    file.close();
    try {
        (void)galleryCookieHeaderFor(url, jarPath(), kNow);
    } catch (const DirectDownloadException&) {
    }

    (void)BrowserCredentialSanitizers::isAcceptableNetscapeCookies(text);
    (void)BrowserDirectRequestVault::sanitizeNetscapeCookies(text);
    (void)BrowserDirectRequestVault::cookieHeaderForUrl(text, url, fromMillisecondsSinceEpoch(kNow * 1000));
    try {
        (void)BrowserCredentialSanitizers::mergeCookieHeader(text, QStringLiteral("sid=1; theme=dark"), url);
    } catch (const BrowserFormatError&) {
    }
    return 0;
}
