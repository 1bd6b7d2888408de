import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The playing video's technical facts in three sections, read again every
// time the player's track list changes.
AppDialog {
    id: dialog
    objectName: "media_info_dialog"
    required property VideoPlayerScreenState model
    property list<mediaInfoSection> sections: []

    function refresh() { sections = model.mediaInfo() }
    onAboutToShow: refresh()
    Connections {
        target: dialog.model.subtitles
        function onPlayerTracksChanged() { if (dialog.visible) dialog.refresh() }
    }

    maximumWidth: 460
    padding: 20
    closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside

    header: RowLayout {
        spacing: 12
        Item { implicitWidth: 8 }
        Rectangle {
            Layout.topMargin: 20
            implicitWidth: 36
            implicitHeight: 36
            radius: 8
            color: Theme.withAlpha(Theme.roles.accent, 0.15)
            AppIcon { anchors.centerIn: parent; name: "info"; color: Theme.roles.accent }
        }
        AppText {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: L10n.tr.text("mediaInfo.title")
            textStyle: Theme.type.titleLarge
            font.bold: true
        }
        AppIconButton {
            objectName: "media_info_close"
            Layout.topMargin: 20
            iconName: "close"
            text: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
        Item { implicitWidth: 8 }
    }

    // qmllint disable deferred-property-id unqualified
    contentItem: Flickable {
        implicitHeight: Math.min(body.implicitHeight,
                                 (dialog.parent ? dialog.parent.height * 0.78 : 600) - 80)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 6
            Repeater {
                model: dialog.sections
                ColumnLayout {
                    id: part
                    required property mediaInfoSection modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.topMargin: index > 0 ? 12 : 0
                    spacing: 6
                    RowLayout {
                        spacing: 8
                        AppIcon { name: part.modelData.icon; color: Theme.roles.accent; size: 18 }
                        AppText { text: L10n.tr.text(part.modelData.title); font.bold: true }
                    }
                    Repeater {
                        model: part.modelData.rows
                        Rectangle {
                            id: line
                            required property playerInfoRow modelData
                            objectName: "media_info_" + modelData.label
                            Layout.fillWidth: true
                            implicitHeight: value.implicitHeight + 16
                            radius: 6
                            color: Theme.withAlpha(Theme.tone.border, 0.25)
                            AppText {
                                x: 12
                                width: 100
                                anchors.verticalCenter: parent.verticalCenter
                                text: L10n.tr.text(line.modelData.label)
                                color: Theme.roles.textMuted
                                elide: Text.ElideRight
                            }
                            AppText {
                                id: value
                                objectName: "value"
                                x: 124
                                width: parent.width - 136
                                anchors.verticalCenter: parent.verticalCenter
                                text: line.modelData.value
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable deferred-property-id unqualified
}
