#include "core/auth/registrable_domain.h"

#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// The cookie jar refuses a cookie for a public suffix; that refusal is the
// one public reading of Qt's suffix list.
class SuffixProbe final : public QNetworkCookieJar {
public:
    bool isRegistrable(const QString& domain, const QString& host) const
    {
        QNetworkCookie cookie("probe", "1");
        cookie.setDomain(u"."_s + domain);
        QUrl url;
        url.setScheme(u"https"_s);
        url.setHost(host);
        return validateCookie(cookie, url);
    }
};

} // namespace

QString registrableDomain(const QString& host)
{
    QString lower = host.toLower();
    while (lower.endsWith(u'.'))
        lower.chop(1);
    if (lower.isEmpty() || !QHostAddress(lower).isNull())
        return lower;
    const QStringList labels = lower.split(u'.');
    const SuffixProbe probe;
    // From the shortest suffix with two labels to the whole host.
    for (qsizetype count = 2; count < labels.size(); ++count) {
        const QString suffix = labels.mid(labels.size() - count).join(u'.');
        if (probe.isRegistrable(suffix, lower))
            return suffix;
    }
    return lower;
}

bool sameSite(const QString& originHost, const QString& host)
{
    const QString origin = registrableDomain(originHost);
    return !origin.isEmpty() && origin == registrableDomain(host);
}

} // namespace korvel
