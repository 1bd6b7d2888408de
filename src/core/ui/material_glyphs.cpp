/*
 * Looks a name up in a hash built on the first call and turns its code point into a string, two
 * UTF-16 units above U+FFFF.
 */
#include "core/ui/material_glyphs.h"

#include <QHash>

namespace korvel {

QString MaterialGlyphs::glyph(const QString& name) {
    static const QHash<QString, char32_t> table = {
#include "core/ui/material_glyphs_table.inc"
    };
    const auto it = table.constFind(name);
    if (it == table.cend())
        return {};
    return QString::fromUcs4(&it.value(), 1);
}

} // namespace korvel
