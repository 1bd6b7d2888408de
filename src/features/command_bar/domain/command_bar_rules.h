#pragma once

#include "core/config/brand_config.h"
#include "features/url_intake/domain/command_bar_intake.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvel {

// Looks a translation key up with its named arguments.
using Translate = std::function<QString(const QString& key, const QVariantMap& args)>;

// The header's layout data of one brand.
struct HeaderBrandLayout {
    double controlHeight = 64;
    double ctaMinWide = 280;
    double ctaMinNarrow = 220;
    double gap = 8;
    double minUrlWidth = 240;
    double minUrlWidthLargeText = 240;
    bool outlinedBatchButton = false;
    bool showsUrlLabelRow = true;
    bool ctaBorder = true;
    bool startDownloadWhenEmpty = false;
    int ctaFontPx = 16;
    int ctaFontWeight = 700;
    // The automation row.
    QString switchLabelKey;
    QString switchTooltipKey;
    QString manualGuidanceKey;
    bool sectionTopRule = true;
    // Before the inline options: a gap, the optional 1 x 40 rule, a gap.
    double separatorLeadingGap = 12;
    bool separatorRule = true;
    double separatorTrailingGap = 4;
    bool supportingLabels = false;
    // The wide options row shares its width among the first four controls.
    bool flexOptionsRow = false;
    // The location control shows and picks the library destination.
    bool libraryLocation = false;
    QString advancedIcon = QStringLiteral("settings");
    int advancedIconSize = 18;
    double popoverRadius = 3;

    static HeaderBrandLayout forBrand(Brand brand);
};

namespace CommandBarRules {

inline constexpr double kLabelRowWideWidth = 520;
inline constexpr double kStackBelowWidth = 760;
inline constexpr double kWideCtaFromWidth = 1040;
inline constexpr double kUnboundedWidth = 1200;
inline constexpr double kLargeTextScale = 1.5;

// The platform key of the URL field's badge; none for no match.
std::optional<QString> detectBadgePlatform(const QString& text);

// The trimmed field text, else the trimmed clipboard text, else empty.
QString effectiveActionInput(const QString& fieldText, const std::optional<QString>& clipboardText);

bool shouldUsePasteAndDownloadCta(const std::optional<QString>& clipboardText, const QString& fieldText,
                                  const CommandBarIntake& intake);

// The text scale maps 1.0 to 1.5 or more.
bool isLargeText(double textScale);

enum class CtaIcon { spinner, globe, pasteAndGo, search, download };

struct CtaInputs {
    QString fieldText;
    std::optional<QString> clipboardText;
    std::optional<QString> browserFallbackUrl;
    bool isBusy = false;
    std::optional<QString> busyLabel;

    // Whether downloadCta answers other as it answers these: the clipboard
    // counts only while the field is blank, the busy label only while busy.
    bool sameCta(const CtaInputs& other) const
    {
        return fieldText == other.fieldText && browserFallbackUrl == other.browserFallbackUrl &&
               isBusy == other.isBusy &&
               (!fieldText.trimmed().isEmpty() || clipboardText == other.clipboardText) &&
               (!isBusy || busyLabel == other.busyLabel);
    }
};

struct CtaState {
    QString label;
    QString valueKey;
    CtaIcon icon = CtaIcon::download;
    bool browserMode = false;
    bool enabled = true;
};

CtaState downloadCta(const CtaInputs& inputs, const HeaderBrandLayout& brand, const CommandBarIntake& intake,
                     const Translate& tr);

struct CommandBarLayout {
    bool stacked = false;
    double barWidth = 0;
    double ctaWidth = 0;
    double clipboardWidth = 0;
    double batchWidth = 0;
};

// maxWidth: the bar's width, none or infinite when unbounded. The text widths
// are the one-line widths of the labels at the ambient text scale.
CommandBarLayout layoutCommandBar(std::optional<double> maxWidth, const HeaderBrandLayout& brand, bool largeText,
                                  double ctaLabelWidth, double clipboardLabelWidth, double batchLabelWidth);
double iconCommandWidthForLabel(double labelWidth);

// The clipboard preview card's site line: host without "www.", the path
// unless it is "/", and "?" with the query; the URL as it stands when it
// does not parse or has no host.
QString compactUrl(const QString& url);
// YouTube's standard thumbnail of the item, tried when the preview's own
// thumbnail fails; none for other sites, without an item id, or when the
// own thumbnail already is that image.
std::optional<QString> standardThumbnailFallback(const QString& platform, const QString& itemId,
                                                 const QString& thumbnailUrl);

// "" for no badge, the count, or "99+".
QString badgeText(int count);

} // namespace CommandBarRules
} // namespace korvel
