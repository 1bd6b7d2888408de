/*
 * Edits finished ffmpeg argument lists, either swapping a software encoder for a hardware one or
 * replacing the arnndn denoiser with afftdn. The lists passed in stay unchanged; the result is a
 * new list, or none when the edit does not apply.
 */
#include "features/conversion/domain/hw_encoder_rewrite.h"

#include <QRegularExpression>

namespace korvel {

QStringList HwEncoderRewrite::candidatesFor(const QString& softwareEncoder) {
    QString family;
    if (softwareEncoder == QStringLiteral("libx264"))
        family = QStringLiteral("h264");
    else if (softwareEncoder == QStringLiteral("libx265"))
        family = QStringLiteral("hevc");
    else
        return {};
    QStringList candidates;
    // For libx264 this gives h264_nvenc, h264_qsv, h264_amf and h264_mf. rewrite() returns none
    // for the last, as it has no quality option for mf.
    for (const char* vendor : {"nvenc", "qsv", "amf", "mf"})
        candidates.append(family + QLatin1Char('_') + QLatin1String(vendor));
    return candidates;
}

std::optional<QString> HwEncoderRewrite::softwareEncoderIn(const QStringList& arguments) {
    const qsizetype codec = arguments.indexOf(QStringLiteral("-c:v"));
    if (codec < 0 || codec + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(codec + 1);
}

std::optional<QStringList> HwEncoderRewrite::rewrite(const QStringList& arguments,
                                                     const QString& hardwareEncoder) {
    const auto software = softwareEncoderIn(arguments);
    if (!software || (*software != QStringLiteral("libx264") && *software != QStringLiteral("libx265")))
        return std::nullopt;
    // Only the option's name is exchanged; its number is carried over unscaled, so -crf 23 becomes
    // -cq 23 for nvenc.
    const qsizetype crf = arguments.indexOf(QStringLiteral("-crf"));
    if (crf < 0 || crf + 1 >= arguments.size())
        return std::nullopt;
    const QString family = hardwareEncoder.section(QLatin1Char('_'), -1);
    QString quality;
    if (family == QStringLiteral("nvenc"))
        quality = QStringLiteral("-cq");
    else if (family == QStringLiteral("qsv"))
        quality = QStringLiteral("-global_quality");
    else if (family == QStringLiteral("amf"))
        quality = QStringLiteral("-qp_i");
    else
        return std::nullopt;
    const qsizetype codec = arguments.indexOf(QStringLiteral("-c:v"));
    QStringList out;
    // The pair "-b:v 0" is dropped by stepping over its value as well; any other bitrate stays.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i == codec + 1)
            out.append(hardwareEncoder);
        else if (i == crf)
            out.append(quality);
        else if (arguments[i] == QStringLiteral("-b:v") && i + 1 < arguments.size() &&
                 arguments[i + 1] == QStringLiteral("0"))
            ++i;
        else
            out.append(arguments[i]);
    }
    return out;
}

std::optional<QStringList> balancedDenoiseFallback(const QStringList& arguments) {
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != QStringLiteral("-af") || !arguments[i + 1].contains(QStringLiteral("arnndn=")))
            continue;
        static const QRegularExpression mix(QStringLiteral("arnndn=[^,]*?mix=([0-9.]+)"));
        const QString captured = mix.match(arguments[i + 1]).captured(1);
        // The mix is compared as text: 0.6 gives a reduction of 6, 1.0 gives 24, and anything
        // else, including no mix, gives 12.
        const int nr = captured == QStringLiteral("0.6") ? 6 : captured == QStringLiteral("1.0") ? 24 : 12;
        // Splitting at the commas lets the other audio filters keep their place and settings in
        // the chain.
        QStringList parts = arguments[i + 1].split(QLatin1Char(','));
        for (QString& part : parts) {
            if (part.startsWith(QStringLiteral("arnndn=")))
                part = QStringLiteral("afftdn=nr=%1:nf=-25").arg(nr);
        }
        QStringList out = arguments;
        out[i + 1] = parts.join(QLatin1Char(','));
        return out;
    }
    return std::nullopt;
}

} // namespace korvel
