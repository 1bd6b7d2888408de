import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The chapters at the right edge of the picture: one row per chapter, the
// one playing now marked; a row seeks to its start and the panel stays.
Rectangle {
    id: panel
    objectName: "video_player_chapter_panel"
    required property VideoPlayerScreenState model
    signal activity()

    width: 280
    color: "#e6101014"

    // Clicks between the rows stay here.
    MouseArea { anchors.fill: parent; hoverEnabled: true }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            AppText {
                Layout.fillWidth: true
                font.bold: true
                color: Theme.roles.accent
                text: L10n.tr.text("player.chapters")
            }
            PlayerControlButton {
                objectName: "video_player_chapter_panel_close"
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: panel.model.chaptersPanelOpen = false
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#33ffffff" }
        ListView {
            objectName: "video_player_chapter_list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.model.chapters
            // qmllint disable unqualified
            delegate: Rectangle {
                id: row
                required property playerChapter modelData
                required property int index
                readonly property bool current: row.index === panel.model.currentChapter
                objectName: "video_player_chapter_" + row.index
                width: ListView.view.width
                implicitHeight: Math.max(44, rowContent.implicitHeight + 16)
                color: current ? "#66000000" : rowArea.containsMouse ? "#22ffffff" : "transparent"
                signal clicked()
                onClicked: {
                    panel.model.seek(Math.round(row.modelData.start * 1000))
                    panel.activity()
                }
                Rectangle {
                    visible: row.current
                    width: 3
                    height: parent.height
                    color: Theme.roles.accent
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.clicked()
                }
                RowLayout {
                    id: rowContent
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    AppText {
                        Layout.preferredWidth: 52
                        font.family: "monospace"
                        font.bold: row.current
                        color: row.current ? Theme.roles.accent : "#b3ffffff"
                        text: L10n.tr.ltrIsolate(row.modelData.startText)
                    }
                    AppText {
                        Layout.fillWidth: true
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        font.weight: row.current ? Font.DemiBold : Font.Normal
                        color: row.current ? "white" : "#b3ffffff"
                        text: row.modelData.title
                    }
                    AppIcon {
                        visible: row.current
                        name: "play_arrow"
                        size: 16
                        color: Theme.roles.accent
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
