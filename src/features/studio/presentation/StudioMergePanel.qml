pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Merge: files joined in the order set here.
StudioPanelCard {
    id: panel
    objectName: "studio-merge-panel"
    required property StudioScreenController studio
    readonly property studioMergeView merge: studio.merge

    DropArea {
        width: panel.width
        height: panel.height
        parent: panel
        onDropped: (drop) => panel.studio.dropOnMerge(drop.urls)
    }
    Column {
        visible: panel.merge.count === 0
        width: parent.width
        spacing: 8
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: 12
            color: Theme.withAlpha(Theme.roles.accent, 0.10)
            AppIcon {
                anchors.centerIn: parent
                name: "playlist_add"
                size: 26
                color: Theme.roles.accent
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.tr.text("studio.merge.emptyTitle")
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.text("studio.merge.emptyBody")
            color: Theme.roles.textMuted
        }
    }
    Column {
        visible: panel.merge.count > 0
        width: parent.width
        spacing: 8
        Repeater {
            model: panel.merge.rows
            delegate: StudioMergeRow {
                required property studioMergeRow modelData
                required property int index
                entry: modelData
                busy: panel.merge.probing
                onRemoved: panel.studio.mergeRemove(index)
                onMovedUp: panel.studio.mergeMove(index, -1)
                onMovedDown: panel.studio.mergeMove(index, 1)
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        AppButton {
            objectName: "studio-merge-add"
            variant: "outlined"
            iconName: "add"
            enabled: !panel.merge.probing
            text: L10n.tr.text(panel.merge.count > 0 ? "studio.addMore" : "studio.chooseFiles")
            onClicked: panel.studio.mergeAddFiles()
        }
        AppButton {
            objectName: "studio-merge-from-home"
            variant: "text"
            iconName: "download"
            enabled: !panel.merge.probing
            text: L10n.tr.text("studio.fromHome")
            onClicked: panel.studio.mergeAddFromHome()
        }
    }
    StudioToggleRow {
        visible: panel.merge.count >= 2 && !panel.merge.audio
        title: L10n.tr.text("studio.merge.crossfadeTitle")
        subtitle: L10n.tr.text("studio.merge.crossfadeSubtitle")
        checked: panel.merge.crossfade
        onToggled: (on) => panel.studio.setMergeCrossfade(on)
    }
    Column {
        visible: panel.merge.count >= 2 && !panel.merge.audio && panel.merge.crossfade
        width: parent.width
        spacing: 6
        Row {
            width: parent.width
            AppText {
                width: parent.width - fade.width
                text: L10n.tr.text("studio.merge.transition")
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: fade
                text: panel.merge.crossfadeText
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        AppSlider {
            width: parent.width
            from: 0.3
            to: 2.0
            stepSize: 0.1
            snapMode: AppSlider.SnapAlways
            value: panel.merge.crossfadeSeconds
            onMoved: panel.studio.setMergeCrossfadeSeconds(Math.round(value * 10) / 10)
        }
    }
    StudioCaption {
        visible: panel.merge.count >= 2 && panel.merge.audio
        text: L10n.tr.text("studio.merge.audioCaption")
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        enabled: panel.merge.count >= 2 && !panel.merge.probing
        busy: panel.merge.probing
        text: busy ? L10n.tr.text("studio.analyzing") : panel.merge.action
        onClicked: panel.studio.mergeProcess()
    }
    StudioCaption {
        visible: panel.merge.count === 1
        horizontalAlignment: Text.AlignHCenter
        text: L10n.tr.text("studio.merge.needMore")
    }
}
