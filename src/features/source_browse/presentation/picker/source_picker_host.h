#pragma once

#include "features/source_browse/presentation/picker/source_picker_model.h"

#include <QPointer>
#include <functional>

namespace korvel {

class ProviderContainer;

// What the window gives a picker it opens: the browse adapters, a way to
// rebuild them once the cookies changed, and the site sign-in.
struct SourcePickerHost {
    std::function<QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>()> factory;
    std::function<void()> invalidateFactory;
    // The site sign-in for a platform at its page; true once signed in.
    std::function<QCoro::Task<bool>(VideoPlatform platform, QString loginUrl)> signIn;
};

// The application's translations, dates and times.
SourcePickerText sourcePickerApplicationText();

// Opens the picker over the window of `view` with the application's presets,
// cookie sources and texts, and waits until it closes.
QCoro::Task<> runSourcePicker(ProviderContainer& container, QPointer<QObject> view, SourcePickerModel::Opening opening,
                              SourcePickerModel::Submit accept, SourcePickerHost host);

} // namespace korvel
