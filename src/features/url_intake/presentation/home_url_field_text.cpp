/*
 * Presents the controller's URL text as a UrlFieldText and drops a field error once the text names
 * another URL than the one it was raised for.
 */
#include "features/url_intake/presentation/home_url_field_text.h"

#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

HomeUrlFieldText::HomeUrlFieldText(std::shared_ptr<HomeDownloadController> controller, QObject* parent)
    : UrlFieldText(parent)
    , m_controller(requiredPort(std::move(controller), "HomeUrlFieldText", "HomeDownloadController"))
{
    const auto rememberErrorUrl = [this] {
        m_errorUrl = m_controller->urlFieldError().isEmpty() ? QString() : m_controller->urlText();
    };
    // An error may already stand at construction, before the signal below is connected.
    rememberErrorUrl();
    connect(m_controller.get(), &HomeDownloadController::urlFieldErrorChanged, this, rememberErrorUrl);
    connect(m_controller.get(), &HomeDownloadController::urlTextChanged, this, [this] {
        // Runs before changed(), so that listeners find the outdated error already cleared.
        clearErrorOfAnotherUrl();
        Q_EMIT changed();
    });
}

QString HomeUrlFieldText::text() const { return m_controller->urlText(); }

void HomeUrlFieldText::setText(const QString& text) { m_controller->setUrlText(text); }

void HomeUrlFieldText::clearErrorOfAnotherUrl()
{
    // The comparison is UrlNormalizer's, so an edit it treats as the same URL keeps the error.
    if (!m_controller->urlFieldError().isEmpty() && !m_errorUrl.isEmpty()
        && !UrlNormalizer::same(m_errorUrl, m_controller->urlText()))
        m_controller->clearUrlFieldError();
}

} // namespace korvel
