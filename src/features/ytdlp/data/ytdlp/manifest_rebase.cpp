/*
 * Rewrites a manifest so that its relative references still lead to the server it came from. HLS
 * text is edited line by line, while a DASH or f4m document gets a base element right after its
 * root tag.
 */
#include "features/ytdlp/data/ytdlp/manifest_rebase.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// A reference that is already absolute comes out as itself. With a remote path of /a/b.m3u8,
// "seg1.ts" becomes /a/seg1.ts on the remote host.
QByteArray absolute(const QByteArray& reference, const QUrl& remote) {
    return remote.resolved(QUrl::fromEncoded(reference.trimmed())).toEncoded();
}

QByteArray rebaseHls(const QByteArray& manifest, const QUrl& remote) {
    static const QRegularExpression uriAttribute(QStringLiteral(R"re(URI="([^"]*)")re"));
    QList<QByteArray> lines = manifest.split('\n');
    for (QByteArray& line : lines) {
        // The carriage return is taken off before resolving, or it would count as part of the
        // line, and is put back so the line endings stay as they were.
        const bool carriageReturn = line.endsWith('\r');
        const QByteArray body = carriageReturn ? line.chopped(1) : line;
        if (body.trimmed().isEmpty()) {
            continue;
        }
        QByteArray rebased;
        if (!body.startsWith('#')) {
            rebased = absolute(body, remote);
        } else {
            const QString text = QString::fromUtf8(body);
            QString out;
            qsizetype last = 0;
            // Only the quoted value is replaced; the text between matches is copied as it is, so a
            // tag may hold several URI attributes.
            for (auto it = uriAttribute.globalMatch(text); it.hasNext();) {
                const auto match = it.next();
                out += text.mid(last, match.capturedStart(1) - last);
                out += QString::fromUtf8(absolute(match.captured(1).toUtf8(), remote));
                last = match.capturedEnd(1);
            }
            out += text.mid(last);
            rebased = out.toUtf8();
        }
        line = carriageReturn ? rebased + '\r' : rebased;
    }
    return lines.join('\n');
}

// Relative bases inside the document then resolve against the one added
// ahead of them; an absolute base already there is left to rule.
QByteArray rebaseXml(const QByteArray& manifest, const QByteArray& root, const QByteArray& baseElement,
                     const QUrl& remote) {
    static const QRegularExpression absoluteBase(
        QStringLiteral(R"(<(BaseURL|baseURL)(\s[^>]*)?>\s*https?://)"),
        QRegularExpression::CaseInsensitiveOption);
    if (absoluteBase.match(QString::fromUtf8(manifest)).hasMatch()) {
        return manifest;
    }
    const qsizetype rootStart = manifest.indexOf("<" + root);
    // The search starts at the root tag, so the end of an XML declaration before it is not taken
    // for the root's own.
    const qsizetype rootEnd = rootStart < 0 ? -1 : manifest.indexOf('>', rootStart);
    // With no root tag, or a self-closing one, there is no place for a base element and the
    // manifest goes back unchanged.
    if (rootEnd < 0 || manifest.at(rootEnd - 1) == '/') {
        return manifest;
    }
    // Resolving "." keeps the directory and drops the file name and query: /a/b.mpd?x=1 gives /a/.
    // Characters such as "&" are escaped to keep the XML well formed.
    const QByteArray base =
        QString::fromUtf8(remote.resolved(QUrl(QStringLiteral("."))).toEncoded()).toHtmlEscaped().toUtf8();
    return manifest.left(rootEnd + 1) + "<" + baseElement + ">" + base + "</" + baseElement + ">" +
           manifest.mid(rootEnd + 1);
}

} // namespace

QByteArray rebaseManifest(const QByteArray& manifest, AdaptiveManifestHint hint, const QUrl& remote) {
    switch (hint) {
    case AdaptiveManifestHint::hls:
        return rebaseHls(manifest, remote);
    case AdaptiveManifestHint::dash:
        return rebaseXml(manifest, "MPD", "BaseURL", remote);
    case AdaptiveManifestHint::f4m:
        return rebaseXml(manifest, "manifest", "baseURL", remote);
    }
    return manifest;
}

} // namespace korvel
