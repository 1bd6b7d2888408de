#pragma once

#include "features/download_model/domain/entities/source_input_hint.h"

#include <QString>

namespace korvel {

class Uri;

enum class SmartInputType { empty, multipleUrls, channel, playlist, singleVideo, unsupportedUrl, searchKeyword };

// "SmartInputType.singleVideo"
QString toString(SmartInputType value);

// What a text from the URL field, the clipboard or a batch line means, from
// its text alone: stateless, synchronous and free of I/O, so one constant
// instance serves every caller on any thread.
class UrlClassifierService final {
public:
    using PlatformDetection = VideoPlatform (*)(const QString& url);

    explicit constexpr UrlClassifierService(PlatformDetection detectPlatform = &defaultDetectPlatform)
        : m_detectPlatform(detectPlatform) {}

    SourceInputHint classifySource(const QString& text) const;
    SmartInputType classify(const QString& text) const;

    static VideoPlatform defaultDetectPlatform(const QString& url);

private:
    SourceInputHint classifySingleUrl(const QString& url) const;

    PlatformDetection m_detectPlatform;
};

SmartInputType smartInputTypeOf(SourceInputKind kind);

} // namespace korvel
