#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace korvel {

class ClearableBrowserList;

// The clearing rows of the browser page: the in-app browser's history and
// its bookmarks, each deleted after the person confirmed it in the view.
// Lives as long as the page; a clear whose page went away meanwhile still
// completes, without a word.
class SettingsBrowserPage final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made for each browser page by SettingsScreenServices")
public:
    SettingsBrowserPage(std::shared_ptr<ClearableBrowserList> history, std::shared_ptr<ClearableBrowserList> bookmarks,
                        QObject* parent = nullptr);

    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void clearBookmarks();
    QCoro::Task<> clear(std::shared_ptr<ClearableBrowserList> list, QString clearedKey);

Q_SIGNALS:
    void notice(bool error, const QString& text);

private:
    std::shared_ptr<ClearableBrowserList> m_history;
    std::shared_ptr<ClearableBrowserList> m_bookmarks;
};

} // namespace korvel
