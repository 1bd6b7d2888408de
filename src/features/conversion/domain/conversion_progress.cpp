#include "features/conversion/domain/conversion_progress.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel {

std::optional<ConversionProgress> ConversionProgress::parse(QStringView line, qint64 totalMs) {
    // Most lines are not status lines; the cheap test keeps the regular expressions off them.
    const qsizetype at = line.indexOf(u"time=");
    if (at < 0)
        return std::nullopt;
    static const QRegularExpression time(QStringLiteral("time=(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{2,3})"));
    const QRegularExpressionMatch clock = time.match(line, at);
    if (!clock.hasMatch())
        return std::nullopt;
    const QStringView fraction = clock.capturedView(4);
    const qint64 elapsed =
        clock.capturedView(1).toLongLong() * 3'600'000 + clock.capturedView(2).toLongLong() * 60'000 +
        clock.capturedView(3).toLongLong() * 1000 + fraction.toLongLong() * (fraction.size() == 2 ? 10 : 1);
    ConversionProgress event;
    event.progress = totalMs >= 1 ? std::clamp(double(elapsed) / double(totalMs), 0.0, 1.0) : 0.0;
    // A fast remux prints its factor with an exponent.
    static const QRegularExpression speed(QStringLiteral("speed=\\s*(\\d+\\.?\\d*(?:e[+-]?\\d+)?)x"));
    if (const QRegularExpressionMatch factor = speed.match(line); factor.hasMatch()) {
        event.speed = factor.captured(1) + QLatin1Char('x');
        bool ok = false;
        const double value = factor.capturedView(1).toDouble(&ok);
        if (totalMs > 0 && ok && value > 0) {
            const qint64 eta = std::llround(double(totalMs - elapsed) / value);
            if (eta > 0)
                event.eta = std::chrono::milliseconds(eta);
        }
    }
    static const QRegularExpression size(QStringLiteral("size=\\s*(\\d+)kB"));
    if (const QRegularExpressionMatch kb = size.match(line); kb.hasMatch()) {
        bool ok = false;
        const qint64 value = kb.capturedView(1).toLongLong(&ok);
        if (ok && value <= (qint64(1) << 53))
            event.outputSize = value * 1024;
    }
    return event;
}

} // namespace korvel
