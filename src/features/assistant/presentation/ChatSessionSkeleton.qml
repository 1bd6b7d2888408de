import QtQuick
import QtQuick.Layouts
import Korvel.Ui

// A history row while the list loads.
Item {
    implicitHeight: row.implicitHeight + 12
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 12
        SkeletonCircle { size: 20 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            SkeletonLine { Layout.fillWidth: true }
            SkeletonLine { lineWidth: 80; height: 10 }
        }
    }
}
