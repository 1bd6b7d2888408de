#pragma once

#include "features/download_model/domain/entities/video_info.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// Keeps audio labels ("MP3 · 320kbps") and file names true to the bitrate delivered.
namespace DeliveredAudioBitrates {
int audioBitrateToleranceKbps(qint64 kbps);
std::optional<QString> deliveredAudioLabel(std::optional<qint64> delivered, const std::optional<QString>& label);
std::optional<int> deliveredNameKbps(const QString& fileName);
std::optional<double> nativeAudioKbpsFor(const QString& format, const QList<Quality>& qualities);
QList<int> reachableAudioBitrates(const QList<int>& choices, double native);
int capAudioBitrate(int requested, const QList<int>& reachable);
} // namespace DeliveredAudioBitrates

struct DeliveredAudioStem {
    QString stem;
    QString deliveredStem;

    static std::optional<DeliveredAudioStem> of(const QString& fileName, std::optional<qint64> delivered);
    QString apply(const QString& name) const;
    // A renamed path must stay within 260 characters and its name within the
    // 255 bytes a Linux file name may take; otherwise the rename is dropped.
    static bool fitsPathLimits(const QString& path);
};

} // namespace korvel
