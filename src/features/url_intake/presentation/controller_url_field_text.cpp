/*
 * Reads and writes the controller's URL text directly, holding no copy, and repeats urlTextChanged
 * as changed(), so an edit from either side reaches listeners here through the same signal.
 */
#include "features/url_intake/presentation/controller_url_field_text.h"

#include "core/utils/required_port.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

ControllerUrlFieldText::ControllerUrlFieldText(std::shared_ptr<HomeDownloadController> controller,
                                               QObject* parent)
    : UrlFieldText(parent)
    , m_controller(requiredPort(std::move(controller), "ControllerUrlFieldText", "HomeDownloadController")) {
    connect(m_controller.get(), &HomeDownloadController::urlTextChanged, this, &UrlFieldText::changed);
}

QString ControllerUrlFieldText::text() const { return m_controller->urlText(); }

void ControllerUrlFieldText::setText(const QString& text) { m_controller->setUrlText(text); }

} // namespace korvel
