#pragma once

#include "features/home/presentation/update_desktop.h"

namespace korvel {

// The desktop's default browser and the application's current language.
class AppUpdateDesktop final : public UpdateDesktop {
public:
    bool openExternal(const QUrl& url) override;
    QString languageCode() const override;
};

} // namespace korvel
