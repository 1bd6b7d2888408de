import QtQuick
import QtQuick.Layouts

// The action row at the foot of the player's dialogs, its buttons at the end.
Item {
    id: actions
    default property alias buttons: row.data
    implicitWidth: row.implicitWidth + 48
    implicitHeight: row.implicitHeight + 24
    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 8
        Item { Layout.fillWidth: true }
    }
}
