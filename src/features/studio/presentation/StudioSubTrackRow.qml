pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// One subtitle track: its language and state, and what can be done with it.
Rectangle {
    id: row
    required property studioSubTrackRow modelData
    readonly property studioSubTrackRow track: modelData
    required property int index
    signal edit()
    signal remove()
    signal pickLanguage()
    signal shift(int deltaMs)
    signal exportSrt()
    signal burn()
    width: parent ? parent.width : 0
    implicitHeight: body.implicitHeight + 20
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: track.changed ? Theme.roles.accent : Theme.tone.border

    Column {
        id: body
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 6
        Row {
            width: parent.width
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "subtitles"
                color: Theme.roles.accent
            }
            Column {
                width: parent.width - 30 - editButton.width - removeButton.width - 30
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.track.label
                    weight: Font.DemiBold
                }
                AppText {
                    objectName: "studio-sub-track-detail-" + row.index
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.track.detail
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                }
            }
            AppButton {
                id: editButton
                objectName: "studio-sub-track-edit-" + row.index
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                text: L10n.tr.text("common.edit")
                onClicked: row.edit()
            }
            AppIconButton {
                id: removeButton
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                onClicked: row.remove()
                AppToolTip {
                    visible: removeButton.hovered
                    text: L10n.tr.text("studio.subtitles.removeTrack")
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 4
            Repeater {
                model: [
                    {id: "lang", icon: "translate", label: row.track.label},
                    {id: "back", icon: "fast_rewind", label: "-0.5s"},
                    {id: "ahead", icon: "fast_forward", label: "+0.5s"},
                    {id: "srt", icon: "save", label: ".srt"},
                    {id: "burn", icon: "local_fire_department", label: L10n.tr.text("studio.subtitles.burn")}
                ]
                delegate: AppButton {
                    required property var modelData
                    objectName: "studio-sub-track-" + modelData.id + "-" + row.index
                    variant: "text"
                    iconName: modelData.icon
                    iconSize: 16
                    text: modelData.label
                    onClicked: {
                        switch (modelData.id) {
                        case "lang": row.pickLanguage(); break
                        case "back": row.shift(-500); break
                        case "ahead": row.shift(500); break
                        case "srt": row.exportSrt(); break
                        default: row.burn()
                        }
                    }
                }
            }
        }
    }
}
