/*
 * Swaps the yt-dlp binary in a catalog folder and rewrites its manifest entry to match. The
 * manifest is read first because the entry's version names the folder the binary lives in.
 */
#include "catalog_ytdlp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvel::test {

bool replaceCatalogYtdlp(const QString& catalog, const QByteArray& program) {
    const QString folder = catalog + QStringLiteral("/media-tools/linux-x64/v2");
    QFile manifestFile(folder + QStringLiteral("/manifest.json"));
    if (!manifestFile.open(QIODevice::ReadOnly))
        return false;
    // Text that does not parse gives an empty object, so the loop finds no tools and the function
    // returns false.
    QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    // Closed here so that the same QFile can be reopened for writing below.
    manifestFile.close();
    QJsonArray tools = manifest.value(QStringLiteral("tools")).toArray();
    for (qsizetype i = 0; i < tools.size(); ++i) {
        QJsonObject tool = tools.at(i).toObject();
        if (tool.value(QStringLiteral("id")).toString() != QStringLiteral("yt-dlp"))
            continue;
        QFile file(folder + QStringLiteral("/yt-dlp/") + tool.value(QStringLiteral("version")).toString() +
                   QStringLiteral("/yt-dlp"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(program) != program.size())
            return false;
        file.close();
        tool.insert(QStringLiteral("sha256_after_signing"),
                    QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex()));
        tool.insert(QStringLiteral("size"), program.size());
        // The tool and the array are copies, so each must go back into its parent before the
        // manifest is written.
        tools.replace(i, tool);
        manifest.insert(QStringLiteral("tools"), tools);
        return manifestFile.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               manifestFile.write(QJsonDocument(manifest).toJson()) > 0;
    }
    return false;
}

} // namespace korvel::test
