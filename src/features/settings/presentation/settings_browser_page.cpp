/*
 * Deletes the browser's history or its bookmarks and tells the result in a notice. Both rows go
 * through clear(), differing only in the list and the message key for success.
 */
#include "features/settings/presentation/settings_browser_page.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/browser/domain/clearable_browser_list.h"

#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

SettingsBrowserPage::SettingsBrowserPage(std::shared_ptr<ClearableBrowserList> history,
                                         std::shared_ptr<ClearableBrowserList> bookmarks, QObject* parent)
    : QObject(parent)
    , m_history(std::move(history))
    , m_bookmarks(std::move(bookmarks))
{
    if (!m_history || !m_bookmarks)
        throw std::invalid_argument("SettingsBrowserPage needs the browser's history and bookmarks");
}

void SettingsBrowserPage::clearHistory()
{
    detach(clear(m_history, u"browserSettings.historyCleared"_s), this);
}

void SettingsBrowserPage::clearBookmarks()
{
    detach(clear(m_bookmarks, u"browserSettings.bookmarksCleared"_s), this);
}

// Both arguments are taken by value, so the coroutine frame owns them and the list stays alive
// even when the page goes during the wait.
QCoro::Task<> SettingsBrowserPage::clear(std::shared_ptr<ClearableBrowserList> list, QString clearedKey)
{
    const Lifetime life(this);
    auto clearing = list->clearAll();
    const bool cleared = co_await std::move(clearing);
    // The signals below belong to the page, so a destroyed one must end here.
    if (!life)
        co_return;
    if (cleared)
        Q_EMIT notice(false, AppLocalizations::tr(clearedKey));
    else
        Q_EMIT notice(true, AppLocalizations::tr(u"errors.unexpectedError"_s));
}

} // namespace korvel
