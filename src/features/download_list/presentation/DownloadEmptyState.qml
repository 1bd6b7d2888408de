import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n

// The empty downloads list: an icon, a title, a line of help and, when the
// host offers it, a button that opens the browser.
Item {
    id: empty
    property bool offersBrowser: false
    signal openBrowser()
    readonly property bool compact: height > 0 && height < 320

    ColumnLayout {
        width: Math.min(empty.width - 32, empty.compact ? 440 : 520)
        anchors.horizontalCenter: parent.horizontalCenter
        y: empty.compact ? (empty.height - height) / 2 : Math.max(0, (empty.height - height) / 2 * 0.52)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: empty.compact ? 52 : 64
            height: width
            radius: width / 2
            color: "transparent"
            MaterialIcon {
                anchors.centerIn: parent
                name: "download_for_offline"
                size: empty.compact ? 24 : 30
                color: Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
            }
        }
        Text {
            Layout.topMargin: empty.compact ? 8 : 12
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("downloads.emptyTitle")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
            wrapMode: Text.Wrap
        }
        Text {
            Layout.topMargin: 4
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("downloads.emptySubtitle")
            font.pixelSize: 14
            lineHeight: 1.5
            color: Theme.tone.muted
            wrapMode: Text.Wrap
            maximumLineCount: empty.compact ? 4 : 6
            elide: Text.ElideRight
        }
        Button {
            Layout.topMargin: empty.compact ? 16 : 24
            Layout.alignment: Qt.AlignHCenter
            visible: empty.offersBrowser
            text: L10n.tr.text("downloads.emptyOpenBrowserAction")
            onClicked: empty.openBrowser()
        }
    }
}
