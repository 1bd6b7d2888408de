#pragma once

#include "features/command_bar/domain/command_bar_rules.h"

#include <exception>

class QFont;

namespace korvel {

// Texts from the translation runtime in the current language.
Translate appTranslate();
QString appText(const QString& key, const QVariantMap& args = {});
// What went wrong, readable: the error's own message in the current language.
QString readableFailure(const std::exception_ptr& failure);
// An error toast's text: the word for an error and what went wrong.
QString failureText(const std::exception_ptr& failure);

// One-line width of a text at the app font, the given size, weight and text scale.
double singleLineTextWidth(const QString& text, int pixelSize, int weight, double textScale);

} // namespace korvel
