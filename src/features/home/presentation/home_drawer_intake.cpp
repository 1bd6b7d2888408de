#include "features/home/presentation/home_drawer_intake.h"

#include "core/network/proxy_url.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

HomeDrawerIntake::HomeDrawerIntake(std::shared_ptr<HomeDownloadController> controller,
                                   std::shared_ptr<ProxySource> proxy, QObject* parent)
    : QObject(parent)
    , m_controller(requiredPort(std::move(controller), "HomeDrawerIntake", "HomeDownloadController"))
    , m_proxy(requiredPort(std::move(proxy), "HomeDrawerIntake", "ProxySource")) {}

SmartInputType HomeDrawerIntake::classify(const QString& url) const {
    return m_controller->classifier().classify(url);
}

void HomeDrawerIntake::setUrlText(const QString& url) {
    m_controller->setUrlText(url);
}

void HomeDrawerIntake::setCaptureTokens(const QString& moreOptionsUrl) {
    m_controller->setCaptureDirectDownload(QString(), QString());
    m_controller->setCaptureMoreOptions(moreOptionsUrl);
}

void HomeDrawerIntake::decide(VideoInfo info, QString url) {
    detach(m_controller->handleDownloadDecision(std::move(info), std::move(url),
                                                captureProxyRoute(*m_proxy)),
           this);
}

void HomeDrawerIntake::startDownload() {
    detach(m_controller->startDownload(), this);
}

void HomeDrawerIntake::batch(QStringList urls) {
    detach(m_controller->handleBatchDownload(std::move(urls)), this);
}

} // namespace korvel
