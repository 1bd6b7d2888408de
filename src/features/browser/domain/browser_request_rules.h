#pragma once

#include "core/auth/sign_in_pages.h"
#include "core/services/web_view/web_request_policy.h"
#include "features/browser/domain/youtube_web_view_streams_notifier.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

namespace korvel {

// A media address a page asked for. Qt shows no headers and no answer, so
// the page that asked is all the context there is: it becomes the referer.
struct BrowserMediaRecord {
    QUrl url;
    QUrl page;
    QByteArray method;
    bool manifest = false;
    // What the download must send as the page's platform said (a catalog's
    // entry); empty for what the rules saw.
    QMap<QString, QString> headers;
    // The format of the page a catalog's entry stands for when `url` is the
    // page itself; empty otherwise.
    QString formatId;

    bool operator==(const BrowserMediaRecord&) const = default;
};

// The in-app browser's rules for every request of the shared profile:
// listed ad hosts blocked, main-frame http upgraded to https, media
// requests kept for the page that made them. The profile is shared with
// the sign-in dialog, so requests made for a sign-in page pass untouched.
class BrowserRequestRules final : public QObject, public WebRequestPolicy {
    Q_OBJECT
public:
    // Media kept for one page, and pages kept at once.
    static constexpr int maxRecordsPerPage = 200;
    static constexpr int maxPages = 64;

    explicit BrowserRequestRules(SignInPages signIn, QObject* parent = nullptr);

    void setAdHosts(QSet<QString> hosts) { m_adHosts = std::move(hosts); }
    void setAdBlockEnabled(bool on) { m_adBlock = on; }
    bool adBlockEnabled() const { return m_adBlock; }
    void setHttpsEnforced(bool on) { m_https = on; }
    void setMediaSniffingEnabled(bool on) { m_sniffing = on; }
    bool mediaSniffingEnabled() const { return m_sniffing; }
    // The person chose the insecure page after the upgrade failed: the host
    // loads over http for the rest of the session.
    void allowInsecure(const QString& host) { m_insecureAllowed.insert(host.toLower()); }
    bool insecureAllowed(const QString& host) const { return m_insecureAllowed.contains(host.toLower()); }

    WebRequestDecision decide(const WebRequestFacts& request) override;

    QList<BrowserMediaRecord> mediaFor(const QUrl& page) const;
    // YouTube's stream tokens, as the shown pages' players sent them.
    const YouTubeWebViewStreamsNotifier& streams() const { return m_streams; }
    void forgetMedia(const QUrl& page);

    // The media address a file looks like: a stream manifest or a media file.
    static bool looksLikeMedia(const QUrl& url, bool* manifest = nullptr);

Q_SIGNALS:
    void mediaRecorded(const QUrl& page);

private:
    bool isSignInPage(const QUrl& url) const;
    void record(const WebRequestFacts& request, bool manifest);

    SignInPages m_signIn;
    QSet<QString> m_signInHosts;
    QSet<QString> m_adHosts;
    QSet<QString> m_insecureAllowed;
    bool m_adBlock = true;
    bool m_https = true;
    bool m_sniffing = true;
    YouTubeWebViewStreamsNotifier m_streams;
    QHash<QString, QList<BrowserMediaRecord>> m_media;
    QList<QString> m_pageOrder;
};

} // namespace korvel
