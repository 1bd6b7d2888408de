#pragma once

#include "features/command_bar/domain/command_bar_rules.h"

class QFont;

namespace korvel {

// Texts from the translation runtime in the current language.
Translate appTranslate();
QString appText(const QString& key, const QVariantMap& args = {});

// One-line width of a text at the app font, the given size, weight and text scale.
double singleLineTextWidth(const QString& text, int pixelSize, int weight, double textScale);

} // namespace korvel
