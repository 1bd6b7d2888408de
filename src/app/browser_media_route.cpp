/*
 * Hands a medium found in the browser to the home screen: page, title, headers and chosen format
 * are first filed under its address, and then the home screen starts on that same address.
 */
#include "app/browser_media_route.h"

#include "core/utils/required_port.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/home/presentation/home_screen_state.h"

#include <stdexcept>

namespace korvel {

BrowserMediaRoute::BrowserMediaRoute(HomeScreenState* home, std::shared_ptr<DownloadRefererHolder> referers)
    : m_home(home)
    , m_referers(requiredPort(std::move(referers), "BrowserMediaRoute", "referer holder")) {
    if (!m_home)
        throw std::invalid_argument("BrowserMediaRoute: the home screen is required");
}

void BrowserMediaRoute::download(const BrowserMediaRecord& media, const QString& pageTitle) {
    // The constructor refuses a null home screen, but the QPointer turns null when the screen is
    // destroyed later; the request is then dropped.
    if (!m_home)
        return;
    const QString url = media.url.toString();
    // A platform catalog's entry carries the headers its server wants.
    m_referers->stamp(url, media.page.toString(),
                      pageTitle.isEmpty() ? std::nullopt : std::optional(pageTitle), {},
                      media.headers.isEmpty() ? std::nullopt : std::optional<HeaderMap>(media.headers), {},
                      media.manifest);
    m_referers->chooseFormat(url, media.formatId);
    // Comes last, so that the start finds the stamp and the format already set for this address.
    m_home->setUrlAndStart(url);
}

} // namespace korvel
