/*
 * Normalises the text once so that both checks judge the same URL, and needs both to agree: a
 * playlist on another site gives false.
 */
#include "features/capture/domain/capture_url_rules.h"

#include "core/utils/url/platform_detector.h"
#include "core/utils/url/validators.h"
#include "features/download_model/domain/services/url_classifier_service.h"

namespace korvel {

bool opensPlaylistPickerFromCapture(const QString& url)
{
    const QString normalized = Validators::normalizeDownloadableInput(url);
    return UrlClassifierService().classify(normalized) == SmartInputType::playlist
        && PlatformDetector::detectPlatform(normalized) == VideoPlatform::youtube;
}

} // namespace korvel
