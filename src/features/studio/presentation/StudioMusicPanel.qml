import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Music: a track under the video's sound or in its place, with fades.
StudioPanelCard {
    id: panel
    objectName: "studio-music-panel"
    required property StudioScreenController studio
    readonly property studioMusicView view: studio.music

    StudioInputPreview {
        studio: panel.studio
        isVideo: true
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.music.track")
        Rectangle {
            objectName: "studio-music-picker"
            width: parent.width
            height: 56
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: panel.view.hasTrack ? Theme.roles.accent : Theme.tone.border
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.studio.pickMusic()
            }
            Row {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 6
                spacing: 10
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: panel.view.hasTrack ? "music_note" : "library_music"
                    color: Theme.roles.accent
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 80
                    AppText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: panel.view.hasTrack ? panel.view.trackName : L10n.tr.text("studio.music.choosePlaceholder")
                        color: panel.view.hasTrack ? Theme.roles.text : Theme.roles.textMuted
                    }
                    StudioCaption {
                        visible: panel.view.hasTrack
                        text: panel.view.trackMeta
                    }
                }
                AppIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.view.hasTrack
                    iconName: "close"
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.tr.text("studio.music.removeTrack")
                    onClicked: panel.studio.clearMusic()
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !panel.view.hasTrack
                    name: "add"
                    color: Theme.roles.textSecondary
                }
            }
        }
    }
    StudioCaption {
        visible: !panel.view.hasSound
        text: L10n.tr.text("studio.music.noSourceAudio")
    }
    Row {
        width: parent.width
        AppText {
            width: parent.width - percent.width
            text: L10n.tr.text(panel.view.volumeLabelKey)
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        AppText {
            id: percent
            text: panel.view.volumePercent
            weight: Font.Bold
            color: Theme.roles.text
        }
    }
    AppSlider {
        width: parent.width
        from: 0.05
        to: 1.5
        stepSize: 0.05
        snapMode: AppSlider.SnapAlways
        value: panel.view.volume
        onMoved: panel.studio.setMusicVolume(value)
    }
    StudioCaption {
        text: L10n.tr.text(panel.view.volumeCaptionKey)
    }
    StudioToggleRow {
        visible: panel.view.hasSound
        title: L10n.tr.text("studio.music.replaceTitle")
        subtitle: L10n.tr.text("studio.music.replaceSubtitle")
        checked: panel.view.replace
        onToggled: (on) => panel.studio.setMusicReplace(on)
    }
    Row {
        width: parent.width
        AppText {
            width: parent.width - fade.width
            text: L10n.tr.text("studio.music.fade")
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        AppText {
            id: fade
            text: panel.view.fadeText
            weight: Font.Bold
            color: Theme.roles.text
        }
    }
    AppSlider {
        width: parent.width
        from: 0
        to: 6
        stepSize: 0.25
        snapMode: AppSlider.SnapAlways
        value: panel.view.fade
        onMoved: panel.studio.setMusicFade(value)
    }
    StudioCaption {
        text: L10n.tr.text("studio.music.fadeCaption")
    }
    StudioToggleRow {
        visible: panel.view.fade > 0
        title: L10n.tr.text("studio.music.fadeVideoTitle")
        subtitle: L10n.tr.text("studio.music.fadeVideoSubtitle")
        checked: panel.view.fadeVideo
        onToggled: (on) => panel.studio.setMusicFadeVideo(on)
    }
    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        text: L10n.tr.text(panel.view.noteKey)
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textSecondary
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.music.action")
        enabled: panel.view.hasTrack
        onClicked: panel.studio.process()
    }
}
