import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.L10n
import Korvel.DownloadList

// The warning under a download that has not moved for minutes: how long it
// has stood still, a restart where the engine can, and keep waiting. It
// takes no room while there is nothing to say.
Item {
    id: line
    required property int downloadId
    required property string text
    required property bool offersRestart
    // The grid card lays it over its thumbnail on a backdrop.
    property bool shaded: false
    property real startInset: 0
    property real topInset: 4
    property real endInset: 0
    property real bottomInset: 4

    signal restartPressed()
    signal keepWaitingPressed()

    component LineButton: AbstractButton {
        id: button
        leftPadding: 4
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        implicitHeight: Math.max(28, implicitContentHeight)
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        contentItem: Text {
            text: button.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.roles.accent
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 4
            color: button.hovered ? Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.08)
                                  : "transparent"
            border.width: button.visualFocus ? 1 : 0
            border.color: Theme.roles.focus
        }
        Accessible.name: button.text
    }

    visible: text.length > 0
    implicitHeight: visible ? run.implicitHeight + topInset + bottomInset : 0

    Rectangle {
        anchors.fill: parent
        visible: line.shaded
        color: Theme.roles.surface2
        opacity: 0.85
    }

    // Runs sit 2 px apart; every item but the last carries the rest of the
    // 8 px that separate items within a run.
    Flow {
        id: run
        objectName: "download_stall_line_" + line.downloadId
        x: line.startInset
        y: line.topInset
        width: Math.max(0, line.width - line.startInset - line.endInset)
        spacing: 2

        Item {
            width: Math.min(message.implicitWidth + 14 + 4 + 6, run.width)
            height: Math.max(28, message.height)
            MaterialIcon {
                id: hourglass
                anchors.verticalCenter: parent.verticalCenter
                name: "hourglass_empty"
                size: 14
                color: Theme.tone.warningText
            }
            Text {
                id: message
                anchors.left: hourglass.right
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 6 - 14 - 4
                text: line.text
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.tone.warningText
            }
        }
        Item {
            visible: line.offersRestart
            width: restart.implicitWidth + 6
            height: restart.implicitHeight
            LineButton {
                id: restart
                objectName: "download_stall_restart_" + line.downloadId
                text: L10n.tr.text("signals.stall.restart")
                onClicked: line.restartPressed()
            }
        }
        LineButton {
            objectName: "download_stall_keep_" + line.downloadId
            text: L10n.tr.text("signals.stall.keepWaiting")
            onClicked: line.keepWaitingPressed()
        }
    }
}
