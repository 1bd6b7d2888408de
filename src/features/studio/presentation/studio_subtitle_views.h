#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// One row of the subtitle tool's track list; texts are shown as they stand.
struct StudioSubTrackRow {
    Q_GADGET
    QML_VALUE_TYPE(studioSubTrackRow)
    Q_PROPERTY(QString lang MEMBER lang)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool changed MEMBER changed)
public:
    QString lang;
    QString label;
    QString detail;
    // New or edited: drawn in the accent colour.
    bool changed = false;
    bool operator==(const StudioSubTrackRow&) const = default;
};

// One language the picker offers.
struct StudioLangRow {
    Q_GADGET
    QML_VALUE_TYPE(studioLangRow)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    // Empty when it is the label itself.
    Q_PROPERTY(QString native MEMBER native)
public:
    QString key;
    QString label;
    QString native;
    bool operator==(const StudioLangRow&) const = default;
};

// One speech model the add-track dialog offers.
struct StudioSttQuality {
    Q_GADGET
    QML_VALUE_TYPE(studioSttQuality)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
public:
    QString id;
    QString title;
    QString description;
    bool operator==(const StudioSttQuality&) const = default;
};

struct StudioSubtitlesView {
    Q_GADGET
    QML_VALUE_TYPE(studioSubtitlesView)
    Q_PROPERTY(QList<korvel::StudioSubTrackRow> tracks MEMBER tracks)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QString saveText MEMBER saveText)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(int openTrack MEMBER openTrack)
    Q_PROPERTY(QString editingText MEMBER editingText)
    Q_PROPERTY(QString lineCountText MEMBER lineCountText)
    Q_PROPERTY(int selectedLine MEMBER selectedLine)
    Q_PROPERTY(QString selectedText MEMBER selectedText)
    Q_PROPERTY(QString lineHint MEMBER lineHint)
    Q_PROPERTY(QString startText MEMBER startText)
    Q_PROPERTY(QString endText MEMBER endText)
    Q_PROPERTY(bool badTiming MEMBER badTiming)
    Q_PROPERTY(int seekToken MEMBER seekToken)
    Q_PROPERTY(double seekMs MEMBER seekMs)
    Q_PROPERTY(double aspect MEMBER aspect)
    // The transcription: its run and what the next one takes.
    Q_PROPERTY(bool sttRunning MEMBER sttRunning)
    Q_PROPERTY(double sttProgress MEMBER sttProgress)
    Q_PROPERTY(QString sttStage MEMBER sttStage)
    Q_PROPERTY(QString sttPercent MEMBER sttPercent)
    Q_PROPERTY(QString sttNote MEMBER sttNote)
    Q_PROPERTY(QString sttEta MEMBER sttEta)
    Q_PROPERTY(QString sttQuality MEMBER sttQuality)
    Q_PROPERTY(bool sttTranslate MEMBER sttTranslate)
    Q_PROPERTY(QList<korvel::StudioSttQuality> sttQualities MEMBER sttQualities)
public:
    QList<StudioSubTrackRow> tracks;
    QString countText;
    QString hint;
    QString saveText;
    bool loading = false;
    bool busy = false;
    // -1: the track list is shown.
    int openTrack = -1;
    QString editingText;
    QString lineCountText;
    int selectedLine = -1;
    QString selectedText;
    QString lineHint;
    QString startText;
    QString endText;
    bool badTiming = false;
    int seekToken = 0;
    double seekMs = 0;
    double aspect = 16.0 / 9.0;
    bool sttRunning = false;
    // 0..1; 0 shows a bar without a value.
    double sttProgress = 0;
    QString sttStage;
    QString sttPercent;
    QString sttNote;
    // Empty without a length to estimate from.
    QString sttEta;
    QString sttQuality;
    bool sttTranslate = false;
    QList<StudioSttQuality> sttQualities;
    bool operator==(const StudioSubtitlesView&) const = default;
};

} // namespace korvel
