import QtQuick
import Korvel.Theme
import Korvel.Ui

// One offered quality of the selected video: its label and container, how
// it is encoded and how large it is. A press downloads the video; the
// quality itself only informs.
Rectangle {
    id: card
    required property string title
    required property string detail
    required property bool best
    required property bool preparing
    required property bool canDownload
    signal pressed()

    implicitHeight: Math.max(48, lines.implicitHeight + 16)
    radius: Theme.radius.card
    color: hover.hovered ? Theme.roles.surface2 : Theme.roles.surface1
    border.color: Theme.tone.border
    clip: true
    Behavior on color { ColorAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.press()

    function press() {
        if (!preparing && canDownload)
            pressed()
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.press() }

    SelectionEdge { shown: card.best }
    Column {
        id: lines
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: Theme.type.labelLarge
            color: card.best ? Theme.roles.text : Theme.roles.textSecondary
        }
        AppText {
            visible: card.detail.length > 0
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        AppBusyIndicator {
            visible: card.preparing
            anchors.centerIn: parent
            width: 16
            height: 16
        }
        AppIcon {
            visible: !card.preparing
            anchors.centerIn: parent
            name: card.best ? "download_for_offline" : "download"
            size: 20
            color: card.best || hover.hovered ? Theme.roles.accent : Theme.roles.textMuted
        }
    }
}
