/*
 * Checks that the icon font is found under its family name and that the icon names listed here
 * turn into characters that font holds. One slot runs once per name, on rows gathered from four
 * lists grouped by where the icons are drawn. Only listed names are covered, so an icon newly used
 * in the interface needs its name added to a list here. A name the mapping does not know must give
 * an empty string.
 */
#include "core/ui/material_glyphs.h"
#include "support/test_registry.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

// Icons come from Debian's Material Design Icons font: every name the shared
// components, the rail and the command bar draw has a glyph the font holds.
class MaterialGlyphsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFontIsInstalled() {
        // QFont accepts a family that is not installed and quietly falls back to another;
        // QFontInfo tells which family was really matched, so a missing font fails here.
        QFont font(MaterialGlyphs::fontFamily());
        QCOMPARE(QFontInfo(font).family(), MaterialGlyphs::fontFamily());
    }

    void everyDrawnNameHasAGlyph_data() {
        QTest::addColumn<QString>("name");
        // Shared components and the update dialog.
        const QStringList shared{u"check"_s, u"check_circle"_s, u"downloading"_s, u"error"_s,
                                 u"error_outline"_s, u"image_off"_s, u"info"_s, u"install"_s,
                                 u"schedule"_s, u"system_update"_s, u"verified"_s, u"warning"_s,
                                 u"remove"_s, u"close"_s, u"wifi_off"_s};
        // The rail's destinations and controls.
        const QStringList rail{u"home"_s, u"explore"_s, u"subscriptions"_s, u"movie_filter"_s,
                               u"language"_s, u"folder"_s, u"playlist_play"_s, u"support_agent"_s,
                               u"settings"_s, u"translate"_s, u"expand_more"_s, u"light_mode"_s,
                               u"dark_mode"_s, u"download"_s};
        // The command bar and its dialogs.
        const QStringList bar{u"link"_s, u"paste"_s, u"search"_s, u"globe"_s, u"paste_go"_s,
                              u"tune"_s, u"expand"_s, u"history"_s, u"north_west"_s, u"layers"_s,
                              u"music_note"_s, u"videocam"_s, u"sync"_s, u"chip"_s, u"captions"_s,
                              u"tree"_s, u"bolt"_s, u"drag"_s, u"bars"_s, u"chevron"_s,
                              u"radio_on"_s, u"radio_off"_s, u"audio"_s, u"video"_s};
        // The video player's track menu commands.
        const QStringList trackMenu{u"timer"_s, u"folder_open"_s, u"text_format"_s};
        // The icon name doubles as the row's tag, so a failure says which icon has no glyph.
        for (const QStringList* names : {&shared, &rail, &bar, &trackMenu}) {
            for (const QString& name : *names)
                QTest::newRow(qPrintable(name)) << name;
        }
    }
    void everyDrawnNameHasAGlyph() {
        QFETCH(QString, name);
        const QString glyph = MaterialGlyphs::glyph(name);
        QVERIFY(!glyph.isEmpty());
        const QRawFont font = QRawFont::fromFont(QFont(MaterialGlyphs::fontFamily()));
        QVERIFY(font.isValid());
        // Icon code points may lie beyond the range of one QChar, so the text is decoded to UTF-32
        // before its first character is looked up. front() needs a non-empty list, which the
        // isEmpty check above ensures by leaving the slot on failure.
        QVERIFY(font.supportsCharacter(glyph.toUcs4().front()));
    }

    void anUnknownNameDrawsNothing() { QVERIFY(MaterialGlyphs::glyph(u"no_such_icon"_s).isEmpty()); }
};

KORVEL_TEST_CLASS(MaterialGlyphsTest);
#include "tst_material_glyphs.moc"
