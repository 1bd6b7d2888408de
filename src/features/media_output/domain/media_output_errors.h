#pragma once

#include "features/download_model/domain/entities/domain_errors.h"

namespace korvel {

enum class MediaSourceFallbackReason { unknownCodec, unsupportedStreams, unknownCompatibility, noCompatibleOutput };
QString toString(MediaSourceFallbackReason reason);
std::optional<MediaSourceFallbackReason> mediaSourceFallbackReasonFromString(const QString& name);

// The requested output cannot be made from these sources; the caller may deliver
// the source unchanged or plan again without the profile.
class UnfulfillableMediaOutputException : public StateError {
public:
    UnfulfillableMediaOutputException(MediaSourceFallbackReason reason, const QString& message)
        : StateError(message)
        , m_reason(reason)
    {
    }
    MediaSourceFallbackReason reason() const { return m_reason; }

private:
    MediaSourceFallbackReason m_reason;
};

class UnknownMediaCodecException final : public UnfulfillableMediaOutputException {
public:
    UnknownMediaCodecException()
        : UnfulfillableMediaOutputException(MediaSourceFallbackReason::unknownCodec, QStringLiteral("Unknown stream codec"))
    {
    }
};

// An output video reports fewer frames than its source; counting decoded frames
// confirms or clears it.
class MediaOutputFrameLossSuspected final : public StateError {
public:
    MediaOutputFrameLossSuspected(QString sourcePath, int sourceStream, QString outputPath, int outputStream)
        : StateError(QStringLiteral("Output video lost frames"))
        , sourcePath(std::move(sourcePath))
        , sourceStream(sourceStream)
        , outputPath(std::move(outputPath))
        , outputStream(outputStream)
    {
    }
    QString sourcePath;
    int sourceStream;
    QString outputPath;
    int outputStream;
};

// A finished file holds less than its container declares: it was cut short
// on its way and is never delivered.
class DamagedMediaException final : public StateError {
public:
    using StateError::StateError;
};

} // namespace korvel
