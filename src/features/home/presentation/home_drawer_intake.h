#pragma once

#include "features/home/presentation/home_history_drawer_actions.h"

#include <QObject>
#include <memory>

namespace korvel {

class HomeDownloadController;
class ProxySource;

// The history drawer's entries on the home screen's URL field: the field and
// its starts are the download controller's, a decision goes through the
// proxy the process's proxy source gives then, and closing the drawer is the screen's,
// which listens for `closeRequested`.
class HomeDrawerIntake final : public QObject, public HistoryDrawerHome {
    Q_OBJECT
public:
    HomeDrawerIntake(std::shared_ptr<HomeDownloadController> controller,
                     std::shared_ptr<ProxySource> proxy, QObject* parent = nullptr);

    SmartInputType classify(const QString& url) const override;
    void closeDrawer() override { Q_EMIT closeRequested(); }
    void setUrlText(const QString& url) override;
    void setCaptureTokens(const QString& moreOptionsUrl) override;
    void decide(VideoInfo info, QString url) override;
    void startDownload() override;
    void batch(QStringList urls) override;

Q_SIGNALS:
    void closeRequested();

private:
    std::shared_ptr<HomeDownloadController> m_controller;
    std::shared_ptr<ProxySource> m_proxy;
};

} // namespace korvel
