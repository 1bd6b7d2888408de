/*
 * Exposes the advanced options panel to QML as properties and invokable methods over one
 * ConfigPreferencesPanelState. The simple getters and setters pass straight through to the state,
 * while lists, indexes and composed texts are worked out in the source file. User input goes into
 * the state, whose callback emits changed, and QML then reads the properties again. The host
 * supplies the inputs, a callback for changes and the translation function.
 */
#pragma once

#include "features/option_sheets/domain/config_preferences_panel_state.h"
#include "features/option_sheets/presentation/config_preferences_values.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// What the advanced options panel shows, over its state. Every change
// redraws through `changed`; the host hears user changes through its callback.
class ConfigPreferencesPanelModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sheet that shows it")
    Q_PROPERTY(QList<korvel::ConfigChoice> audioTracks READ audioTracks NOTIFY changed)
    Q_PROPERTY(int audioTrackIndex READ audioTrackIndex NOTIFY changed)
    Q_PROPERTY(QString audioHint READ audioHint NOTIFY changed)
    Q_PROPERTY(bool showTimeRange READ showTimeRange NOTIFY changed)
    Q_PROPERTY(bool ffmpegMissing READ ffmpegMissing NOTIFY changed)
    Q_PROPERTY(bool timeRangeEnabled READ timeRangeEnabled NOTIFY changed)
    Q_PROPERTY(bool timeRangeExpanded READ timeRangeExpanded NOTIFY changed)
    Q_PROPERTY(bool showSlider READ showSlider NOTIFY changed)
    Q_PROPERTY(double sliderTo READ sliderTo NOTIFY changed)
    Q_PROPERTY(double sliderStep READ sliderStep NOTIFY changed)
    Q_PROPERTY(double rangeStart READ rangeStart NOTIFY changed)
    Q_PROPERTY(double rangeEnd READ rangeEnd NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(QString selectedLengthText READ selectedLengthText NOTIFY changed)
    Q_PROPERTY(QStringList chapters READ chapters NOTIFY changed)
    Q_PROPERTY(bool showFormat READ showFormat NOTIFY changed)
    Q_PROPERTY(bool formatExpanded READ formatExpanded NOTIFY changed)
    Q_PROPERTY(QList<korvel::ConfigChoice> videoCodecs READ videoCodecs NOTIFY changed)
    Q_PROPERTY(int videoCodecIndex READ videoCodecIndex NOTIFY changed)
    Q_PROPERTY(QList<korvel::ConfigChoice> audioCodecs READ audioCodecs NOTIFY changed)
    Q_PROPERTY(int audioCodecIndex READ audioCodecIndex NOTIFY changed)
    Q_PROPERTY(QList<korvel::ConfigChoice> frameRates READ frameRates CONSTANT)
    Q_PROPERTY(int frameRateIndex READ frameRateIndex NOTIFY changed)
    Q_PROPERTY(bool extrasExpanded READ extrasExpanded NOTIFY changed)
    Q_PROPERTY(bool embedThumbnail READ embedThumbnail NOTIFY changed)
    Q_PROPERTY(bool embedMetadata READ embedMetadata NOTIFY changed)
    Q_PROPERTY(bool embedChapters READ embedChapters NOTIFY changed)
    Q_PROPERTY(bool showSubtitles READ showSubtitles NOTIFY changed)
    Q_PROPERTY(bool subtitlesEnabled READ subtitlesEnabled NOTIFY changed)
    Q_PROPERTY(bool subtitlesExpanded READ subtitlesExpanded NOTIFY changed)
    Q_PROPERTY(bool hasSubtitleTracks READ hasSubtitleTracks NOTIFY changed)
    Q_PROPERTY(QList<korvel::ConfigSubtitleGroup> subtitleGroups READ subtitleGroups NOTIFY changed)
    Q_PROPERTY(bool includeAutoSubs READ includeAutoSubs NOTIFY changed)
    Q_PROPERTY(QList<korvel::ConfigChoice> subtitleFormats READ subtitleFormats CONSTANT)
    Q_PROPERTY(int subtitleFormatIndex READ subtitleFormatIndex NOTIFY changed)
    Q_PROPERTY(bool showSubtitleOnly READ showSubtitleOnly NOTIFY changed)
    Q_PROPERTY(bool subtitleOnly READ subtitleOnly NOTIFY changed)

public:
    using Text = std::function<QString(const QString& key, const QVariantMap& arguments)>;

    // onChanged goes on to the state and is not kept here. tr must hold a function, as text calls
    // it without a check.
    ConfigPreferencesPanelModel(ConfigPreferencesPanelInputs inputs, ConfigPreferencesPanelState::Changed onChanged,
                                Text tr, QObject* parent = nullptr);

    // Refers to a member of this object, so the reference must not be kept longer than the model.
    ConfigPreferencesPanelState& state() { return m_state; }
    // New inputs from the host (a mode or target change).
    void setInputs(ConfigPreferencesPanelInputs inputs);

    QList<ConfigChoice> audioTracks() const;
    // The row to mark in audioTracks: the first one when the chosen language is not listed, -1
    // when there are no tracks.
    int audioTrackIndex() const;
    QString audioHint() const;
    // Asks only whether the duration is known. A known duration of 0 seconds therefore shows the
    // section, but showSlider keeps the slider out of it.
    bool showTimeRange() const { return m_state.inputs().videoInfo.duration.has_value(); }
    bool ffmpegMissing() const { return !m_state.inputs().ffmpegAvailable; }
    bool timeRangeEnabled() const { return m_state.timeRangeEnabled(); }
    bool timeRangeExpanded() const { return m_state.timeRangeExpanded(); }
    bool showSlider() const { return durationSeconds() >= 1; }
    // The slider runs in seconds, so its upper end is the whole length of the video.
    double sliderTo() const { return double(durationSeconds()); }
    // One step per second, at most 10,000 steps.
    double sliderStep() const;
    double rangeStart() const { return double(m_state.rangeStart().count()); }
    double rangeEnd() const { return double(m_state.rangeEnd().count()); }
    // The text comes from the state and not from rangeStart, as typeStart hands typed text to the
    // state as it stands, before finalizeStart.
    QString startText() const { return m_state.startText(); }
    QString endText() const { return m_state.endText(); }
    QString selectedLengthText() const;
    QStringList chapters() const;
    bool showFormat() const;
    bool formatExpanded() const { return m_state.formatExpanded(); }
    QList<ConfigChoice> videoCodecs() const;
    // The row in videoCodecs, or -1 when the current codec is not offered for the container;
    // audioCodecIndex works the same way.
    int videoCodecIndex() const;
    QList<ConfigChoice> audioCodecs() const;
    int audioCodecIndex() const;
    QList<ConfigChoice> frameRates() const;
    // The enum value itself serves as the row, which holds only while frameRates lists the values
    // in enum order.
    int frameRateIndex() const { return int(m_state.fps()); }
    bool extrasExpanded() const { return m_state.extrasExpanded(); }
    bool embedThumbnail() const { return m_state.embedThumbnail(); }
    bool embedMetadata() const { return m_state.embedMetadata(); }
    bool embedChapters() const { return m_state.embedChapters(); }
    bool showSubtitles() const;
    bool subtitlesEnabled() const { return m_state.subtitlesEnabled(); }
    bool subtitlesExpanded() const { return m_state.subtitlesExpanded(); }
    bool hasSubtitleTracks() const { return m_state.inputs().videoInfo.hasSubtitleInfo(); }
    // Built anew on each read, including the label of each group's expand pill. Its order defines
    // the numbers that toggleSubtitle and toggleSubtitleGroup take.
    QList<ConfigSubtitleGroup> subtitleGroups() const;
    bool includeAutoSubs() const { return m_state.includeAutoSubs(); }
    QList<ConfigChoice> subtitleFormats() const;
    int subtitleFormatIndex() const;
    bool showSubtitleOnly() const { return m_state.inputs().showSubtitleOnlyOption; }
    bool subtitleOnly() const { return m_state.subtitleOnly(); }

    // This and the other choose methods take a row of the matching list and ignore one outside it,
    // such as the -1 a view may send for no selection.
    Q_INVOKABLE void chooseAudioTrack(int index);
    Q_INVOKABLE void setTimeRangeEnabled(bool on) { m_state.setTimeRangeEnabled(on); }
    // Called with the text as typed; finalizeStart is the separate step that ends the entry.
    // typeEnd and finalizeEnd form the same pair for the other end.
    Q_INVOKABLE void typeStart(const QString& text) { m_state.typeStart(text); }
    Q_INVOKABLE void typeEnd(const QString& text) { m_state.typeEnd(text); }
    Q_INVOKABLE void finalizeStart() { m_state.finalizeStart(); }
    Q_INVOKABLE void finalizeEnd() { m_state.finalizeEnd(); }
    // Both ends go in together, so the state gets the new range in a single call.
    Q_INVOKABLE void moveRange(double start, double end) { m_state.setSliderRange(start, end); }
    Q_INVOKABLE void selectChapter(int index) { m_state.selectChapter(index); }
    Q_INVOKABLE void chooseVideoCodec(int index);
    Q_INVOKABLE void chooseAudioCodec(int index);
    Q_INVOKABLE void chooseFrameRate(int index);
    Q_INVOKABLE void setEmbedThumbnail(bool on) { m_state.setEmbedThumbnail(on); }
    Q_INVOKABLE void setEmbedMetadata(bool on) { m_state.setEmbedMetadata(on); }
    Q_INVOKABLE void setEmbedChapters(bool on) { m_state.setEmbedChapters(on); }
    Q_INVOKABLE void setSubtitlesEnabled(bool on) { m_state.setSubtitlesEnabled(on); }
    // Both numbers refer to subtitleGroups as it stands now: the group's row, then the chip among
    // those shown in it.
    Q_INVOKABLE void toggleSubtitle(int group, int chip);
    Q_INVOKABLE void toggleSubtitleGroup(int group);
    Q_INVOKABLE void setIncludeAutoSubs(bool on) { m_state.setIncludeAutoSubs(on); }
    Q_INVOKABLE void chooseSubtitleFormat(int index);
    Q_INVOKABLE void setSubtitleOnly(bool on) { m_state.setSubtitleOnly(on); }
    // Section headers: "timeRange", "format", "extras", "subtitles".
    Q_INVOKABLE void toggleSection(const QString& section);

Q_SIGNALS:
    // Shared by every property that is not CONSTANT, so one emission makes QML read them all
    // again. The getters should stay cheap for that reason.
    void changed();

private:
    // One block of subtitle tracks before translation and before the choice of visible chips;
    // subtitleGroups turns it into what QML gets.
    struct Group {
        // Also the key under which the state remembers whether the group is expanded, so changing
        // it affects more than the title.
        QString titleKey;
        QString icon;
        QList<SubtitleTrackInfo> tracks;
    };

    Text m_tr;
    // Holds a callback that captures this model, through which state changes reach the changed
    // signal.
    ConfigPreferencesPanelState m_state;

    qint64 durationSeconds() const;
    // The common source for showing and toggling subtitles. Both must go through it so that their
    // group numbers agree.
    QList<Group> groups() const;
    QString text(const QString& key, const QVariantMap& arguments = {}) const { return m_tr(key, arguments); }
};

} // namespace korvel
