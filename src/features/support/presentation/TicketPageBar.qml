import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The 56 px bar over a ticket page: back, then the page's own content.
Rectangle {
    id: bar
    default property alias content: row.data
    signal back()
    Layout.fillWidth: true
    implicitHeight: 56
    color: Theme.roles.surface2
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        spacing: 8
        AppIconButton {
            id: backButton
            objectName: "ticket-page-back"
            iconName: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            text: L10n.tr.text("common.back")
            onClicked: bar.back()
            AppToolTip {
                visible: backButton.hovered
                text: backButton.text
            }
        }
    }
}
