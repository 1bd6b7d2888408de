/*
 * Converts between an item's text and its compact key, so that a download gets the same key
 * whether it comes by id or by text.
 */
#include "features/download_list/domain/download_item_key.h"

namespace korvel {

namespace {
const QString downloadPrefix = QStringLiteral("download_");
} // namespace

DownloadItemKey DownloadItemKey::ofDownload(qint64 downloadId) {
    DownloadItemKey key;
    // This one id marks a text key, so a download bearing it is kept as text.
    if (downloadId == kText)
        key.m_text = downloadPrefix + QString::number(downloadId);
    else
        key.m_download = downloadId;
    return key;
}

DownloadItemKey DownloadItemKey::ofText(const QString& text) {
    if (text.startsWith(downloadPrefix)) {
        bool ok = false;
        const qint64 id = QStringView(text).mid(downloadPrefix.size()).toLongLong(&ok);
        // Only the text a download's id gives is its key: "download_07" is a text of its own.
        if (ok && id != kText && QStringView(text).mid(downloadPrefix.size()) == QString::number(id))
            return ofDownload(id);
    }
    DownloadItemKey key;
    key.m_text = text;
    return key;
}

QString DownloadItemKey::text() const {
    return isDownload() ? downloadPrefix + QString::number(m_download) : otherText();
}

const QString& DownloadItemKey::noText() {
    // A static, because otherText hands out a reference that must outlive the call.
    static const QString none;
    return none;
}

} // namespace korvel
