#include "features/browser/data/browser_ad_host_list.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

namespace korvel {

namespace {

bool isHostName(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_-]+(\\.[a-z0-9_-]+)+$"));
    return text.size() <= 253 && pattern.match(text).hasMatch();
}

// The hosts-file form's address in front of the name.
bool isSinkAddress(QByteArrayView word) {
    return word == "0.0.0.0" || word == "127.0.0.1" || word == "::" || word == "::1";
}

} // namespace

BrowserAdHostList BrowserAdHostList::parse(QByteArrayView text) {
    BrowserAdHostList list;
    for (QByteArrayView line : QByteArray::fromRawData(text.data(), text.size()).split('\n')) {
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line = line.first(hash);
        QList<QByteArray> words = line.toByteArray().simplified().split(' ');
        words.removeAll(QByteArray());
        if (words.isEmpty())
            continue;
        if (words.size() == 2 && isSinkAddress(words.at(0)))
            words.removeFirst();
        QString host = words.size() == 1 ? QString::fromUtf8(words.at(0)).toLower() : QString();
        if (host.endsWith(u'.'))
            host.chop(1);
        // A hosts file's own entries for this machine.
        if (host == u"localhost" || host == u"0.0.0.0")
            continue;
        if (isHostName(host))
            list.hosts.insert(host);
        else
            ++list.rejectedLines;
    }
    return list;
}

std::optional<BrowserAdHostList> BrowserAdHostList::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    const QByteArray text = file.read(maxBytes + 1);
    if (text.size() > maxBytes)
        return std::nullopt;
    return parse(text);
}

} // namespace korvel
