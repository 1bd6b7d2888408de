import QtQuick
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The download's chapters, the current one marked; a tap seeks to its start.
Item {
    id: tab
    required property PanelTabsModel model

    PanelTabEmpty {
        objectName: "right_panel_chapters_empty"
        anchors.fill: parent
        visible: chapterList.count === 0
        icon: "bookmark"
        message: L10n.tr.text("rightPanel.chaptersTab.empty")
    }
    ListView {
        id: chapterList
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: tab.model.chapters
        delegate: Rectangle {
            id: line
            required property int index
            required property string title
            required property string timestamp
            required property bool current
            objectName: "right_panel_chapter_" + index
            width: ListView.view.width
            height: 40
            color: tapArea.containsMouse ? Qt.alpha(Theme.roles.accent, 0.06) : "transparent"
            radius: 6
            Row {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 12
                AppText {
                    id: stamp
                    text: line.timestamp
                    color: line.current ? Theme.roles.accent : Theme.roles.textMuted
                    weight: line.current ? Font.DemiBold : Font.Normal
                }
                AppText {
                    width: parent.width - stamp.width - 12
                    text: line.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    weight: line.current ? Font.DemiBold : Font.Normal
                }
            }
            MouseArea {
                id: tapArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                // The linter cannot follow an id into a delegate.
                onClicked: tab.model.seekToChapter(line.index) // qmllint disable unqualified
            }
        }
    }
}
