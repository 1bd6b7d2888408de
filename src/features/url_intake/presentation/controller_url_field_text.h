#pragma once

#include "features/url_intake/domain/command_bar_intake.h"

#include <memory>

namespace korvel {

class HomeDownloadController;

// The header's view of the controller's URL field: one text for both. The
// field drops its error itself whenever its text changes.
class ControllerUrlFieldText final : public UrlFieldText {
    Q_OBJECT
public:
    // A missing controller throws std::invalid_argument naming it.
    explicit ControllerUrlFieldText(std::shared_ptr<HomeDownloadController> controller,
                                    QObject* parent = nullptr);

    QString text() const override;
    void setText(const QString& text) override;

private:
    std::shared_ptr<HomeDownloadController> m_controller;
};

} // namespace korvel
