#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

enum class ConversionStatus { queued, probing, converting, paused, completed, failed, cancelled };

QString toString(ConversionStatus status);
// The status of that name; queued for any other text.
ConversionStatus conversionStatusFromString(const QString& name);
// Probing or converting: what the quit flow and the session activity count.
bool isActiveConversion(ConversionStatus status);
// Completed, failed or cancelled: a job of the history.
bool isFinishedConversion(ConversionStatus status);

enum class ConversionAdmissionReason { inputMissing, videoRequired, outputUnavailable };

// A job that cannot be queued.
class ConversionAdmissionException final : public std::exception {
public:
    ConversionAdmissionException(ConversionAdmissionReason reason, QString message);
    ConversionAdmissionReason reason() const { return m_reason; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ConversionAdmissionReason m_reason;
    QString m_message;
    std::string m_what;
};

// The verdict of the quick probe of an output.
enum class ConversionOutputProbeResult { valid, invalid, unavailable };

// What a quick probe of an output found: its verdict, and how long it plays
// when it says.
struct ConversionOutputProbe {
    ConversionOutputProbeResult result = ConversionOutputProbeResult::unavailable;
    std::optional<double> seconds;
};

struct ConversionJobChange;

// One queued request to turn one input file into one output.
struct ConversionJob {
    QString id;
    QString inputPath;
    QString outputPath;
    QString inputFilename;
    QString outputFilename;
    ConversionStatus status = ConversionStatus::queued;
    double progress = 0;
    std::optional<QString> speed;
    std::optional<std::chrono::seconds> eta;
    qint64 inputSize = 0;
    std::optional<qint64> outputSize;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> presetName;
    ConversionConfig config;
    std::optional<qint64> downloadId;
    std::optional<QString> errorMessage;
    QDateTime createdAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;

    // Only the fields a run changes can change; a set clear flag wins over a value.
    ConversionJob copyWith(const ConversionJobChange& change) const;
    QString debugText() const;
    bool operator==(const ConversionJob& other) const { return id == other.id; }
};

struct ConversionJobChange {
    std::optional<QString> outputPath;
    std::optional<QString> outputFilename;
    std::optional<ConversionStatus> status;
    std::optional<double> progress;
    std::optional<QString> speed;
    std::optional<std::chrono::seconds> eta;
    std::optional<qint64> outputSize;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    bool clearSpeed = false;
    bool clearEta = false;
    bool clearErrorMessage = false;
    bool clearStartedAt = false;
    bool clearCompletedAt = false;
};

size_t qHash(const ConversionJob& job, size_t seed = 0);

} // namespace korvel
