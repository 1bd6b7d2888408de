#include "core/auth/legacy_cookie_cleaner.h"

#include "core/storage/preferences/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<int> LegacyCookiePreferencesCleaner::clean(PreferenceStore& preferences)
{
    QStringList keys;
    for (const QString& key : preferences.getKeys()) {
        // "platform_cookie_expiry_" and "platform_cookie_saved_" share the prefix.
        if (key == u"platform_cookies_list" || key.startsWith(u"platform_cookie_"))
            keys.append(key);
    }
    int removed = 0;
    for (const QString& key : keys) {
        auto removing = preferences.remove(key);
        if (co_await std::move(removing))
            ++removed;
    }
    co_return removed;
}

QCoro::Task<int> LegacyCookiePreferencesCleaner::cleanCookieFiles(QString privateCookieFolder)
{
    int deleted = 0;
    const QDir folder(privateCookieFolder);
    if (privateCookieFolder.isEmpty() || !folder.exists())
        co_return 0;
    QStringList pattern;
    pattern.append(u"ytdlp_cookies_*.txt"_s);
    const QFileInfoList entries =
        folder.entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++deleted;
    }
    co_return deleted;
}

} // namespace korvel
