#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

// The host names behind the site roles that sign-in and cookie reading use.
// Services take a copy, so tests point every role at local test hosts.
struct SiteDomains {
    QString youtube = QStringLiteral("youtube.com");
    // Where YouTube's players fetch their media from.
    QString youtubeVideo = QStringLiteral("googlevideo.com");
    QString google = QStringLiteral("google.com");
    QString googleAccounts = QStringLiteral("accounts.google.com");
    QString googleAccountManagement = QStringLiteral("myaccount.google.com");
    QString googleVietnam = QStringLiteral("google.com.vn");
    QString googleApis = QStringLiteral("googleapis.com");
    QString instagram = QStringLiteral("instagram.com");
    QString facebook = QStringLiteral("facebook.com");
    QString tiktok = QStringLiteral("tiktok.com");
    // TikTok's public embed pages, and the content delivery domains whose
    // video addresses play without the page (the US one among them); the
    // label is what an embed page's addresses are searched for.
    QString tiktokEmbedHost = QStringLiteral("www.tiktok.com");
    QString tiktokCdn = QStringLiteral("tiktokcdn.com");
    QString tiktokCdnUs = QStringLiteral("tiktokcdn-us.com");
    QString tiktokCdnLabel = QStringLiteral("tiktokcdn");
    QString bytedance = QStringLiteral("bytedance.com");
    QString twitter = QStringLiteral("twitter.com");
    QString x = QStringLiteral("x.com");
    QString reddit = QStringLiteral("reddit.com");
    QString pinterest = QStringLiteral("pinterest.com");
    QString douyin = QStringLiteral("douyin.com");

    // The domain of a platform name (compared lower-cased); another name
    // becomes itself, in the caller's letter case, followed by ".com".
    QString platformDomain(const QString& platform) const;
    // Whose cookies a per-site snapshot reads: YouTube's "www" host, X's
    // domain for twitter, else the platform domain.
    QString snapshotReadDomain(const QString& platform) const;

    struct HomePage {
        QString platform;
        QString url;
    };
    // The sites whose sign-in the cookie overview reports, in order.
    QList<HomePage> homePages() const;
};

} // namespace korvel
