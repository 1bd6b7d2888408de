/*
 * Declares two colour sets that QML reads as value types, and the functions that fill them.
 * AppSemanticColors depends on brand, brightness and contrast level, ToneColors on brand and
 * brightness only. Both are plain structs without links to the theme, so a change of brand or
 * brightness needs a newly computed struct.
 */
#pragma once

#include "core/theme/brand_palettes.h"

namespace korvel {

// The colour roles of one brightness and contrast level.
struct AppSemanticColors {
    // Each property is bound to the member of the same name, so a new role needs a member, a
    // Q_PROPERTY line and an assignment in rolesFor. QML can't create the type itself.
    Q_GADGET
    QML_VALUE_TYPE(semanticColors)
    QML_UNCREATABLE("Read from Theme.roles")
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor surface1 MEMBER surface1)
    Q_PROPERTY(QColor surface2 MEMBER surface2)
    Q_PROPERTY(QColor surface3 MEMBER surface3)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor text MEMBER text)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary)
    Q_PROPERTY(QColor textMuted MEMBER textMuted)
    Q_PROPERTY(QColor utilityAction MEMBER utilityAction)
    Q_PROPERTY(QColor onUtilityAction MEMBER onUtilityAction)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor onAccent MEMBER onAccent)
    Q_PROPERTY(QColor selectedBackground MEMBER selectedBackground)
    Q_PROPERTY(QColor selectedForeground MEMBER selectedForeground)
    Q_PROPERTY(QColor focus MEMBER focus)
    Q_PROPERTY(QColor brandStrong MEMBER brandStrong)
    Q_PROPERTY(QColor downloadAction MEMBER downloadAction)
    Q_PROPERTY(QColor onDownloadAction MEMBER onDownloadAction)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor warning MEMBER warning)
    Q_PROPERTY(QColor info MEMBER info)
    Q_PROPERTY(QColor danger MEMBER danger)
public:
    // A default QColor is invalid, so a struct that didn't come from rolesFor holds no usable
    // colours.
    QColor background, surface1, surface2, surface3, border, outline;
    // rolesFor gives textMuted the same colour as textSecondary.
    QColor text, textSecondary, textMuted;
    // Each "on" colour is meant for content drawn on the colour it is named after.
    QColor utilityAction, onUtilityAction, accent, onAccent;
    // focus equals utilityAction in the result of rolesFor.
    QColor selectedBackground, selectedForeground, focus, brandStrong;
    // onDownloadAction is worked out from the downloadAction fill; danger is the scheme's error
    // colour.
    QColor downloadAction, onDownloadAction, success, warning, info, danger;
};

// The colours that follow the brightness of a view's theme: surfaces and
// borders of the brand, and the brand-independent status colours.
struct ToneColors {
    // The properties map to members of the same name, except metaText, which is a second name for
    // muted. Renaming a property breaks the QML that reads it, renaming a member doesn't.
    Q_GADGET
    QML_VALUE_TYPE(toneColors)
    QML_UNCREATABLE("Read from Theme.tone")
    Q_PROPERTY(QColor surface1 MEMBER surface1)
    Q_PROPERTY(QColor surface2 MEMBER surface2)
    Q_PROPERTY(QColor surface3 MEMBER surface3)
    Q_PROPERTY(QColor surfaceLowest MEMBER surfaceLowest)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QColor muted MEMBER muted)
    Q_PROPERTY(QColor metaText MEMBER muted)
    Q_PROPERTY(QColor elevated MEMBER elevated)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor warning MEMBER warning)
    Q_PROPERTY(QColor warningText MEMBER warningText)
    Q_PROPERTY(QColor warningBg MEMBER warningBg)
    Q_PROPERTY(QColor dangerText MEMBER dangerText)
    Q_PROPERTY(QColor info MEMBER info)
    Q_PROPERTY(QColor statusActive MEMBER statusActive)
    Q_PROPERTY(QColor statusActiveContainer MEMBER statusActiveContainer)
    Q_PROPERTY(QColor statusPaused MEMBER statusPaused)
    Q_PROPERTY(QColor statusFailed MEMBER statusFailed)
    Q_PROPERTY(QColor statusCancelled MEMBER statusCancelled)
    Q_PROPERTY(QColor statusWaitingForNetworkContainer MEMBER statusWaitingForNetworkContainer)
public:
    // surfaceLowest, muted and the dark elevated come from the brand's palette; the numbered
    // surfaces and the border come from its colour scheme.
    QColor surface1, surface2, surface3, surfaceLowest, border, muted, elevated;
    QColor success, warning, warningText, warningBg, dangerText, info;
    // Fixed light and dark pairs, the same for every brand.
    QColor statusActive, statusActiveContainer, statusPaused, statusFailed, statusCancelled;
    QColor statusWaitingForNetworkContainer;
};

namespace AppColors {

// Surface steps of the two schemes: the light ones start one role lower.
QColor lightSurface1(Brand brand);
// Light steps run surfaceContainerLowest, surfaceContainerLow, surfaceContainer.
QColor lightSurface2(Brand brand);
QColor lightSurface3(Brand brand);
// Dark steps run surfaceContainer, surfaceContainerHigh, surfaceContainerHighest, so the first
// dark step uses the same role as the third light one.
QColor darkSurface1(Brand brand);
QColor darkSurface2(Brand brand);
QColor darkSurface3(Brand brand);
QColor lightBorder(Brand brand);
QColor darkBorder(Brand brand);
QColor lightElevated();

// Returns a fresh struct on each call; nothing is cached here.
ToneColors toneColors(Brand brand, bool dark);
// With highContrast set, the brand still decides the download colours and the light brandStrong.
AppSemanticColors rolesFor(Brand brand, bool dark, bool highContrast = false);

// WCAG 2.0 contrast ratio of two colours, 1 to 21; alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);
// White or the near-black FF07111F, whichever contrasts more; ties go to white.
QColor readableForeground(const QColor& background);
QColor onDownloadAction(Brand brand);

} // namespace AppColors

} // namespace korvel
