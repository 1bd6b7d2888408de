#pragma once

#include <QStringList>
#include <optional>

namespace korvel {

// Which hardware encoders may stand in for a software one, and how an
// argument list changes to use one.
struct HwEncoderRewrite {
    // In the order they are tried; none for an encoder without candidates.
    static QStringList candidatesFor(const QString& softwareEncoder);
    // The list with the hardware encoder and its quality option; none when
    // the list sets no quality, copies, or the family has no quality option.
    static std::optional<QStringList> rewrite(const QStringList& arguments, const QString& hardwareEncoder);
    // The argument after the first "-c:v"; none when absent or last.
    static std::optional<QString> softwareEncoderIn(const QStringList& arguments);
};

// A failed voice denoiser run retried with the balanced denoiser of the same
// strength; none when the list holds no voice denoiser.
std::optional<QStringList> balancedDenoiseFallback(const QStringList& arguments);

} // namespace korvel
