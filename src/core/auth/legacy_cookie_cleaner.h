#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

class PreferenceStore;

// Removes the cookie data that older versions kept in the clear.
class LegacyCookiePreferencesCleaner final {
public:
    // Removes "platform_cookies_list" and the keys that begin with
    // "platform_cookie_"; counts the removals the store confirms.
    static QCoro::Task<int> clean(PreferenceStore& preferences);
    // Deletes the plain files "ytdlp_cookies_*.txt" directly in the private
    // cookie folder (links and folders are left alone); 0 when the folder is
    // missing. It never looks in the shared temporary folder, where any user
    // could have placed a file under that name.
    static QCoro::Task<int> cleanCookieFiles(QString privateCookieFolder);
};

} // namespace korvel
