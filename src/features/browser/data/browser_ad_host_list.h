#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

// The hosts the browser's ad blocking refuses, read from a list of one
// host a line (or the hosts-file form "0.0.0.0 host"), "#" comments.
struct BrowserAdHostList {
    // The shipped list.
    static constexpr const char* bundledPath = ":/assets/browser/ad_hosts.txt";
    // A larger file is no host list.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    QSet<QString> hosts;
    // Lines that name no host; they are skipped.
    int rejectedLines = 0;

    static BrowserAdHostList parse(QByteArrayView text);
    // None when the file is missing, unreadable or too large.
    static std::optional<BrowserAdHostList> read(const QString& path);
};

} // namespace korvel
