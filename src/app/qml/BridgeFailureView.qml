import QtQuick
import QtQuick.Controls

// The engine did not start: downloads and search cannot work in this run.
Rectangle {
    objectName: "bridge-failure"
    property string message
    color: Theme.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 96, 560)
        spacing: 16

        Label {
            width: parent.width
            text: qsTr("%1 could not start its download engine").arg(appName)
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
        }
        Label {
            width: parent.width
            text: qsTr("Downloads and search will not work until the engine starts. Reinstall %1 to repair it.").arg(appName)
            color: Theme.mutedText
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "bridge-failure-detail"
            width: parent.width
            text: message
            color: Theme.mutedText
            font.family: "monospace"
            font.pixelSize: 12
            wrapMode: Text.WrapAnywhere
        }
    }
}
