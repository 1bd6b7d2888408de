/*
 * Works out what the command bar shows from the input texts, the brand and the measured label
 * widths, keeping nothing between calls. downloadCta picks the text to act on, has the intake
 * classify it, and turns that type, the browser fallback and the brand into an icon, a label and a
 * key. layoutCommandBar reads the same brand record, filled by forBrand, and divides the bar's
 * width, stacking the bar when the URL field would get too little. compactUrl,
 * standardThumbnailFallback and badgeText are independent text rules.
 */
#include "features/command_bar/domain/command_bar_rules.h"

#include "core/utils/url/url_normalizer.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>

namespace korvel {

namespace {

// "singleVideo" from "SmartInputType.singleVideo".
QString shortName(SmartInputType type)
{
    const QString name = toString(type);
    // Without a dot indexOf gives -1, so mid(0) returns the whole name.
    return name.mid(name.indexOf(QLatin1Char('.')) + 1);
}

} // namespace

// Starts from the struct's field defaults and overwrites what differs, so a changed default
// reaches the brands that do not set that field. For example, gap stays 8 except for murello,
// which sets 4.
HeaderBrandLayout HeaderBrandLayout::forBrand(Brand brand)
{
    HeaderBrandLayout l;
    l.switchLabelKey = QStringLiteral("home.automaticDownload");
    l.switchTooltipKey = l.switchLabelKey;
    switch (brand) {
    case Brand::korvel:
        break;
    case Brand::murello:
        l.controlHeight = 74;
        l.ctaMinWide = 260;
        l.ctaMinNarrow = 204;
        l.gap = 4;
        l.minUrlWidth = 320;
        l.minUrlWidthLargeText = 220;
        l.showsUrlLabelRow = false;
        l.popoverRadius = 12;
        break;
    case Brand::ostrane:
        l.popoverRadius = 12;
        break;
    case Brand::dunvale:
        l.controlHeight = 60;
        l.ctaMinWide = 252;
        l.outlinedBatchButton = true;
        l.showsUrlLabelRow = false;
        l.ctaBorder = false;
        l.startDownloadWhenEmpty = true;
        l.ctaFontPx = 20;
        l.ctaFontWeight = 600;
        l.switchLabelKey = QStringLiteral("home.autoStart");
        l.switchTooltipKey = QStringLiteral("home.automaticDownloadOnDescription");
        l.manualGuidanceKey = QStringLiteral("home.automaticDownloadOffDescription");
        l.sectionTopRule = false;
        l.separatorLeadingGap = 16;
        l.separatorRule = false;
        l.separatorTrailingGap = 0;
        l.supportingLabels = true;
        l.flexOptionsRow = true;
        l.libraryLocation = true;
        l.advancedIcon = QStringLiteral("tune");
        l.advancedIconSize = 22;
        l.popoverRadius = 12;
        break;
    }
    return l;
}

namespace CommandBarRules {

std::optional<QString> detectBadgePlatform(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    struct Needle {
        const char* needle;
        const char* key;
    };
    // Order matters when a text holds several needles, because the first hit is returned: a text
    // with both tiktok.com and youtu.be gives youtube.
    static constexpr std::array<Needle, 11> needles{{{"youtube.com", "youtube"},
                                                    {"youtu.be", "youtube"},
                                                    {"tiktok.com", "tiktok"},
                                                    {"instagram.com", "instagram"},
                                                    {"facebook.com", "facebook"},
                                                    {"fb.watch", "facebook"},
                                                    {"x.com/", "x"},
                                                    {"twitter.com", "x"},
                                                    {"reddit.com", "reddit"},
                                                    {"pinterest.com", "pinterest"},
                                                    {"pin.it", "pinterest"}}};
    const QString lower = text.toLower();
    for (const auto& n : needles) {
        if (lower.contains(QLatin1String(n.needle)))
            return QString::fromLatin1(n.key);
    }
    return std::nullopt;
}

QString effectiveActionInput(const QString& fieldText, const std::optional<QString>& clipboardText)
{
    // A field holding nothing but spaces counts as empty, so the clipboard takes over.
    const QString field = fieldText.trimmed();
    if (!field.isEmpty())
        return field;
    return clipboardText ? clipboardText->trimmed() : QString();
}

// Needs a blank field and a clipboard that the intake classes as a single video or an unsupported
// URL. Other clipboard content is not ignored: downloadCta still acts on it through
// effectiveActionInput, with the label of its own type.
bool shouldUsePasteAndDownloadCta(const std::optional<QString>& clipboardText, const QString& fieldText,
                                  const CommandBarIntake& intake)
{
    if (!fieldText.trimmed().isEmpty() || !clipboardText)
        return false;
    const QString clip = clipboardText->trimmed();
    if (clip.isEmpty())
        return false;
    const SmartInputType type = intake.classify(clip);
    return type == SmartInputType::singleVideo || type == SmartInputType::unsupportedUrl;
}

bool isLargeText(double textScale)
{
    return textScale >= kLargeTextScale;
}

CtaState downloadCta(const CtaInputs& in, const HeaderBrandLayout& brand, const CommandBarIntake& intake,
                     const Translate& tr)
{
    const QString effective = effectiveActionInput(in.fieldText, in.clipboardText);
    const SmartInputType type = intake.classify(effective);
    // Compared with the field's own text, not with effective, which may have come from the
    // clipboard.
    const bool hasBrowserFallback = UrlNormalizer::same(in.browserFallbackUrl, in.fieldText);
    const bool pasteAndDownload = shouldUsePasteAndDownloadCta(in.clipboardText, in.fieldText, intake);
    const bool empty = type == SmartInputType::empty;

    CtaState s;
    // With startDownloadWhenEmpty only a matching fallback gives browser mode; for the other
    // brands an empty input gives it too.
    s.browserMode = brand.startDownloadWhenEmpty ? hasBrowserFallback
                                                 : (hasBrowserFallback || (empty && !pasteAndDownload));
    // Busy overrides the choices below. browserMode is already set by now, so the disabled state
    // still carries it.
    if (in.isBusy) {
        s.label = in.busyLabel ? *in.busyLabel : tr(QStringLiteral("home.extractionFetching"), {});
        // The label is part of the key, so a new busy label also gives a new valueKey.
        s.valueKey = QStringLiteral("extract-") + s.label;
        s.icon = CtaIcon::spinner;
        s.enabled = false;
        return s;
    }
    s.valueKey = pasteAndDownload ? QStringLiteral("idle-paste-and-download") : QStringLiteral("idle-") + shortName(type);
    if (s.browserMode)
        s.icon = CtaIcon::globe;
    else if (pasteAndDownload)
        s.icon = CtaIcon::pasteAndGo;
    else if (type == SmartInputType::searchKeyword)
        s.icon = CtaIcon::search;
    else
        s.icon = CtaIcon::download;

    // Evaluated just for channels and playlists, as && stops earlier for other types. On other
    // platforms both fall through to home.startDownload.
    const auto youtube = [&] { return detectBadgePlatform(effective) == QStringLiteral("youtube"); };
    QString key;
    QVariantMap args;
    // The first match wins. Testing empty ahead of the fallback keeps the start label for these
    // brands on an empty input; the fallback in turn outranks paste-and-download.
    if (brand.startDownloadWhenEmpty && empty)
        key = QStringLiteral("home.startDownload");
    else if (hasBrowserFallback)
        key = QStringLiteral("home.cta.openInBrowser");
    else if (pasteAndDownload)
        key = QStringLiteral("home.cta.pasteAndDownload");
    else if (empty)
        key = QStringLiteral("home.openBrowser");
    else if (type == SmartInputType::multipleUrls) {
        key = QStringLiteral("homeBatchDownload.downloadCount");
        args.insert(QStringLiteral("count"), static_cast<int>(intake.parseUrls(effective).urls.size()));
    } else if (type == SmartInputType::channel && youtube())
        key = QStringLiteral("home.cta.viewChannel");
    else if (type == SmartInputType::playlist && youtube())
        key = QStringLiteral("home.cta.viewPlaylist");
    else if (type == SmartInputType::searchKeyword)
        key = QStringLiteral("home.cta.search");
    else
        key = QStringLiteral("home.startDownload");
    s.label = tr(key, args);
    return s;
}

double iconCommandWidthForLabel(double labelWidth)
{
    // Labels up to 34 wide share the minimum, since 34 + 32 = 66; a label of 50 gives 82.
    return std::max(66.0, labelWidth + 32);
}

// The URL field gets what the three buttons and three gaps leave. With the default brand, a bar of
// 1040 and labels of 150, 60 and 50, the buttons take 280, 92 and 82 and the gaps 24, leaving 562,
// so the bar stays in one row.
CommandBarLayout layoutCommandBar(std::optional<double> maxWidth, const HeaderBrandLayout& brand, bool largeText,
                                  double ctaLabelWidth, double clipboardLabelWidth, double batchLabelWidth)
{
    CommandBarLayout l;
    l.barWidth = (!maxWidth || std::isinf(*maxWidth)) ? kUnboundedWidth : *maxWidth;
    const double minimum = l.barWidth >= kWideCtaFromWidth ? brand.ctaMinWide : brand.ctaMinNarrow;
    l.ctaWidth = std::max(minimum, ctaLabelWidth + 80);
    l.clipboardWidth = iconCommandWidthForLabel(clipboardLabelWidth);
    // An outlined batch button has a fixed width, whatever its label measures.
    l.batchWidth = brand.outlinedBatchButton ? 112 : iconCommandWidthForLabel(batchLabelWidth);
    const double minUrl = largeText ? brand.minUrlWidthLargeText : brand.minUrlWidth;
    const double urlWidth = l.barWidth - l.ctaWidth - l.clipboardWidth - l.batchWidth - 3 * brand.gap;
    // Two separate triggers: a bar below 760 stacks even with short labels, and a wider one stacks
    // once long labels squeeze the URL field below its minimum.
    l.stacked = l.barWidth < kStackBelowWidth || urlWidth < minUrl;
    return l;
}

QString compactUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    // Only host, path and query are copied, so a port, user info or fragment is dropped from the
    // shown text.
    QString host = parsed.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    QString out = host;
    const QString path = parsed.path(QUrl::FullyEncoded);
    if (path != QLatin1String("/"))
        out += path;
    if (parsed.hasQuery())
        out += QLatin1Char('?') + parsed.query(QUrl::FullyEncoded);
    return out;
}

std::optional<QString> standardThumbnailFallback(const QString& platform, const QString& itemId,
                                                 const QString& thumbnailUrl)
{
    const QString id = itemId.trimmed();
    // The suffix test stops the fallback from offering the image that has just failed.
    if (platform != QLatin1String("youtube") || id.isEmpty() ||
        thumbnailUrl.trimmed().endsWith(QLatin1String("/hqdefault.jpg")))
        return std::nullopt;
    return QStringLiteral("https://i.ytimg.com/vi/") + id + QStringLiteral("/hqdefault.jpg");
}

QString badgeText(int count)
{
    if (count <= 0)
        return {};
    // 99 is shown as is; 100 is the first count shown as 99+.
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

} // namespace CommandBarRules
} // namespace korvel
