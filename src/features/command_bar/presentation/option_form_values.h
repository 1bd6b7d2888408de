/*
 * Plain value types that carry the state of the download option forms to QML. Small pieces (an
 * entry, a drop-down, a switch, a language button) nest by value in two whole forms. As gadgets
 * they have no change signals, so a view sees a new state when the object holding a form hands out
 * a new one. Equality runs member by member through the nesting, which lets a holder tell whether
 * a rebuilt form differs at all.
 */
#pragma once

#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The pieces of the download option forms (the advanced defaults and a
// batch's options) as typed values their views read.

// One entry of a drop-down.
class OptionChoice {
    // A new field needs both a member and a Q_PROPERTY line: without the property QML can't read
    // it, although the defaulted equality would already count it.
    Q_GADGET
    QML_VALUE_TYPE(optionChoice)
    QML_UNCREATABLE("Made by an option form")
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString icon MEMBER icon)
public:
    QString value;
    QString label;
    QString icon;
    bool operator==(const OptionChoice&) const = default;
};

// A drop-down: the value chosen among its entries.
class OptionSelect {
    Q_GADGET
    QML_VALUE_TYPE(optionSelect)
    QML_UNCREATABLE("Made by an option form")
    Q_PROPERTY(QString value MEMBER value)
    // The chosen entry's text, for the views that show it beside the drop-down.
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QList<korvel::OptionChoice> options MEMBER options)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool visible MEMBER visible)
public:
    // Nothing here checks that the value occurs among the options; whoever fills the form keeps
    // the two in agreement.
    QString value;
    // Stored separately rather than looked up in the options, so it has to be set again whenever
    // the value changes.
    QString label;
    QList<OptionChoice> options;
    // Enabled and visible are independent: a drop-down can be shown greyed out, or hidden while it
    // still holds a value.
    bool enabled = true;
    bool visible = true;
    // Compares the entries too, in order: the same choice over a reordered or relabelled list
    // counts as a different drop-down.
    bool operator==(const OptionSelect&) const = default;
};

// A switch.
class OptionToggle {
    Q_GADGET
    QML_VALUE_TYPE(optionToggle)
    QML_UNCREATABLE("Made by an option form")
    Q_PROPERTY(bool value MEMBER value)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    bool value = false;
    bool enabled = true;
    bool operator==(const OptionToggle&) const = default;
};

// A language button: what it reads and whether it can be pressed.
class OptionLanguage {
    Q_GADGET
    QML_VALUE_TYPE(optionLanguage)
    QML_UNCREATABLE("Made by an option form")
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool enabled MEMBER enabled)
public:
    QString text;
    bool enabled = true;
    bool operator==(const OptionLanguage&) const = default;
};

// The advanced download defaults over a preset.
class AdvancedDefaultsForm {
    // Nested property types are spelled with their namespace because moc records the type name as
    // written, and QML resolves it by that text.
    Q_GADGET
    QML_VALUE_TYPE(advancedDefaultsForm)
    QML_UNCREATABLE("Made by the advanced defaults")
    Q_PROPERTY(bool audioOnly MEMBER audioOnly)
    Q_PROPERTY(bool manualMode MEMBER manualMode)
    Q_PROPERTY(korvel::OptionSelect format MEMBER format)
    Q_PROPERTY(korvel::OptionSelect quality MEMBER quality)
    Q_PROPERTY(korvel::OptionSelect location MEMBER location)
    Q_PROPERTY(korvel::OptionSelect videoCodec MEMBER videoCodec)
    Q_PROPERTY(korvel::OptionSelect audioCodec MEMBER audioCodec)
    Q_PROPERTY(QString audioCodecLabel MEMBER audioCodecLabel)
    Q_PROPERTY(korvel::OptionSelect fps MEMBER fps)
    Q_PROPERTY(korvel::OptionLanguage audioLanguage MEMBER audioLanguage)
    Q_PROPERTY(korvel::OptionToggle subtitlesEnabled MEMBER subtitlesEnabled)
    Q_PROPERTY(korvel::OptionLanguage subtitleLanguage MEMBER subtitleLanguage)
    Q_PROPERTY(korvel::OptionSelect subtitleSource MEMBER subtitleSource)
    Q_PROPERTY(korvel::OptionSelect subtitleFormat MEMBER subtitleFormat)
    Q_PROPERTY(korvel::OptionToggle includeAutoSubtitles MEMBER includeAutoSubtitles)
    Q_PROPERTY(korvel::OptionToggle embedThumbnail MEMBER embedThumbnail)
    Q_PROPERTY(korvel::OptionToggle embedMetadata MEMBER embedMetadata)
    Q_PROPERTY(korvel::OptionToggle embedChapters MEMBER embedChapters)
    Q_PROPERTY(korvel::OptionSelect qualityFallback MEMBER qualityFallback)
    Q_PROPERTY(korvel::OptionSelect audioFallback MEMBER audioFallback)
    Q_PROPERTY(korvel::OptionSelect subtitleFallback MEMBER subtitleFallback)
    Q_PROPERTY(korvel::OptionSelect conversionFallback MEMBER conversionFallback)
public:
    // The defaults describe an empty form: both modes off, drop-downs without entries and switches
    // off but enabled.
    bool audioOnly = false;
    bool manualMode = false;
    OptionSelect format;
    OptionSelect quality;
    OptionSelect location;
    OptionSelect videoCodec;
    OptionSelect audioCodec;
    // Kept outside the audioCodec drop-down, whose own label is a separate field; setting one
    // doesn't update the other.
    QString audioCodecLabel;
    OptionSelect fps;
    OptionLanguage audioLanguage;
    OptionToggle subtitlesEnabled;
    OptionLanguage subtitleLanguage;
    OptionSelect subtitleSource;
    OptionSelect subtitleFormat;
    OptionToggle includeAutoSubtitles;
    OptionToggle embedThumbnail;
    OptionToggle embedMetadata;
    OptionToggle embedChapters;
    OptionSelect qualityFallback;
    OptionSelect audioFallback;
    OptionSelect subtitleFallback;
    OptionSelect conversionFallback;
    // One differing nested field, such as fps.enabled, makes two forms unequal. A field type added
    // here needs its own operator==, or this one is deleted.
    bool operator==(const AdvancedDefaultsForm&) const = default;
};

// A batch's media type, format and quality.
class BatchOptionsForm {
    Q_GADGET
    QML_VALUE_TYPE(batchOptionsForm)
    QML_UNCREATABLE("Made by the batch options")
    Q_PROPERTY(bool audioOnly MEMBER audioOnly)
    Q_PROPERTY(korvel::OptionSelect type MEMBER type)
    Q_PROPERTY(korvel::OptionSelect format MEMBER format)
    Q_PROPERTY(korvel::OptionSelect quality MEMBER quality)
public:
    // A flag of its own beside the type drop-down; nothing here derives one from the other, so
    // both are set together.
    bool audioOnly = false;
    OptionSelect type;
    OptionSelect format;
    OptionSelect quality;
    bool operator==(const BatchOptionsForm&) const = default;
};

} // namespace korvel
