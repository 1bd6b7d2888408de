/*
 * Converts job statuses to and from text and applies changes to jobs. A job is not edited in
 * place: copyWith returns a copy with the fields of a ConversionJobChange laid over it.
 */
#include "features/conversion/domain/conversion_job.h"

#include <QHash>
#include <array>

namespace korvel {

namespace {
// Indexed by the enum's value, so the names have to follow the order in which ConversionStatus
// declares them. Inserting a status in only one place would shift every later name.
constexpr std::array<const char*, 7> kConversionStatusNames{"queued",    "probing", "converting", "paused",
                                                            "completed", "failed",  "cancelled"};

// An empty value means "leave as it is", so emptying a field takes the separate clear flag, which
// is tested first.
template <class T>
void applyConversionChange(std::optional<T>& field, const std::optional<T>& value, bool clear) {
    if (clear)
        field.reset();
    else if (value)
        field = value;
}
} // namespace

QString toString(ConversionStatus status) {
    return QString::fromLatin1(kConversionStatusNames[static_cast<size_t>(status)]);
}

ConversionStatus conversionStatusFromString(const QString& name) {
    for (size_t i = 0; i < kConversionStatusNames.size(); ++i) {
        if (name == QLatin1String(kConversionStatusNames[i]))
            return static_cast<ConversionStatus>(i);
    }
    return ConversionStatus::queued;
}

bool isActiveConversion(ConversionStatus status) {
    return status == ConversionStatus::probing || status == ConversionStatus::converting;
}

bool isFinishedConversion(ConversionStatus status) {
    return status == ConversionStatus::completed || status == ConversionStatus::failed
        || status == ConversionStatus::cancelled;
}

// m_what is built from m_message, since the parameter has already been moved from; this relies on
// m_message being declared first. Keeping the string as a member lets what() return a pointer that
// lives as long as the exception.
ConversionAdmissionException::ConversionAdmissionException(ConversionAdmissionReason reason, QString message)
    : m_reason(reason)
    , m_message(std::move(message))
    , m_what((QStringLiteral("Exception: ") + m_message).toStdString()) {}

ConversionJob ConversionJob::copyWith(const ConversionJobChange& change) const {
    ConversionJob next = *this;
    if (change.outputPath)
        next.outputPath = *change.outputPath;
    if (change.outputFilename)
        next.outputFilename = *change.outputFilename;
    if (change.status)
        next.status = *change.status;
    if (change.progress)
        next.progress = *change.progress;
    // outputSize has no clear flag, so a known size can be replaced here but not removed.
    if (change.outputSize)
        next.outputSize = change.outputSize;
    applyConversionChange(next.speed, change.speed, change.clearSpeed);
    applyConversionChange(next.eta, change.eta, change.clearEta);
    applyConversionChange(next.errorMessage, change.errorMessage, change.clearErrorMessage);
    applyConversionChange(next.startedAt, change.startedAt, change.clearStartedAt);
    applyConversionChange(next.completedAt, change.completedAt, change.clearCompletedAt);
    return next;
}

QString ConversionJob::debugText() const {
    return QStringLiteral("ConversionJob(%1, %2 → %3, %4)").arg(id, inputFilename, outputFilename, toString(status));
}

// Hashes the id alone because operator== compares only ids; equal jobs must hash alike.
size_t qHash(const ConversionJob& job, size_t seed) { return ::qHash(job.id, seed); }

} // namespace korvel
