#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The records the command bar's dialogs and dropdowns hand their views,
// typed so the views are checked against them.

// A row of the search suggestions: a recent search or one from the engine.
class CommandBarSuggestion {
    Q_GADGET
    QML_VALUE_TYPE(commandBarSuggestion)
    QML_UNCREATABLE("Made by the command bar")
    Q_PROPERTY(bool recent MEMBER recent)
    Q_PROPERTY(QString text MEMBER text)
public:
    bool recent = false;
    QString text;
    bool operator==(const CommandBarSuggestion&) const = default;
};

// A language the language search offers.
class LanguagePickerEntry {
    Q_GADGET
    QML_VALUE_TYPE(languagePickerEntry)
    QML_UNCREATABLE("Made by the language picker")
    Q_PROPERTY(QString code MEMBER code)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString code;
    QString label;
    bool selected = false;
    bool operator==(const LanguagePickerEntry&) const = default;
};

// A choice of the option and quality pickers. `badgeKind` is "help",
// "recommended", "tag" or empty.
class OptionPickerEntry {
    Q_GADGET
    QML_VALUE_TYPE(optionPickerEntry)
    QML_UNCREATABLE("Made by the option picker")
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(QString badgeKind MEMBER badgeKind)
    Q_PROPERTY(bool warning MEMBER warning)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString label;
    QString description;
    QString icon;
    QString badge;
    QString badgeKind;
    bool warning = false;
    bool selected = false;
    bool operator==(const OptionPickerEntry&) const = default;
};

// Where the quality picker sits in a window of a given size.
class OptionPickerFrame {
    Q_GADGET
    QML_VALUE_TYPE(optionPickerFrame)
    QML_UNCREATABLE("Made by the option picker")
    Q_PROPERTY(double horizontalInset MEMBER horizontalInset)
    Q_PROPERTY(double verticalInset MEMBER verticalInset)
    Q_PROPERTY(double maxHeight MEMBER maxHeight)
    Q_PROPERTY(double maxWidth MEMBER maxWidth)
public:
    double horizontalInset = 0;
    double verticalInset = 0;
    double maxHeight = 0;
    double maxWidth = 0;
    bool operator==(const OptionPickerFrame&) const = default;
};

// A row of the library destination tree, indented by its depth: the root
// ("root") or a collection ("collection").
class LibraryDestinationEntry {
    Q_GADGET
    QML_VALUE_TYPE(libraryDestinationEntry)
    QML_UNCREATABLE("Made by the library destination dialog")
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
    Q_PROPERTY(int depth MEMBER depth)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(bool hasChildren MEMBER hasChildren)
    Q_PROPERTY(bool expanded MEMBER expanded)
public:
    QString id;
    QString label;
    QString tooltip;
    int depth = 0;
    QString kind;
    bool selected = false;
    bool hasChildren = false;
    bool expanded = false;
    bool operator==(const LibraryDestinationEntry&) const = default;
};

// A line of the advanced defaults' summary.
class AdvancedDefaultsSummaryLine {
    Q_GADGET
    QML_VALUE_TYPE(advancedDefaultsSummaryLine)
    QML_UNCREATABLE("Made by the advanced defaults")
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString icon;
    QString label;
    QString value;
    bool operator==(const AdvancedDefaultsSummaryLine&) const = default;
};

// An alert of the advanced defaults, under its object name.
class AdvancedDefaultsAlert {
    Q_GADGET
    QML_VALUE_TYPE(advancedDefaultsAlert)
    QML_UNCREATABLE("Made by the advanced defaults")
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
public:
    QString id;
    QString text;
    bool operator==(const AdvancedDefaultsAlert&) const = default;
};

// A labelled mark on the concurrency slider: its value, its place on the
// track (0 to 1) and how far its caption moves off the mark, in caption widths.
class ConcurrencyMilestone {
    Q_GADGET
    QML_VALUE_TYPE(concurrencyMilestone)
    QML_UNCREATABLE("Made by the batch import dialog")
    Q_PROPERTY(int value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(double shift MEMBER shift)
public:
    int value = 0;
    QString label;
    double progress = 0;
    double shift = 0;
    bool operator==(const ConcurrencyMilestone&) const = default;
};

// The concurrency slider's colours: the track's four gradient stops, the nine
// dots from one to the most, and the thumb's at the chosen value.
class ConcurrencyRiskColors {
    Q_GADGET
    QML_VALUE_TYPE(concurrencyRiskColors)
    QML_UNCREATABLE("Made by the batch import dialog")
    Q_PROPERTY(QList<QColor> stops MEMBER stops)
    Q_PROPERTY(QList<QColor> dots MEMBER dots)
    Q_PROPERTY(QColor thumb MEMBER thumb)
public:
    QList<QColor> stops;
    QList<QColor> dots;
    QColor thumb;
    bool operator==(const ConcurrencyRiskColors&) const = default;
};

} // namespace korvel
