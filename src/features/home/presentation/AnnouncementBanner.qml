import QtQuick
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The first announcement of the maker's backend, coloured by its type, with
// its link and a dismiss button.
Rectangle {
    id: banner
    objectName: "announcement_banner"
    required property AnnouncementBannerModel model
    readonly property color foreground: model.type === "critical" ? Theme.roles.danger
                                        : model.type === "warning" ? Theme.roles.warning : Theme.roles.info
    visible: model.visible
    implicitHeight: row.implicitHeight + 8
    radius: Theme.radius.card
    color: Qt.rgba(foreground.r, foreground.g, foreground.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(foreground.r, foreground.g, foreground.b, 0.32)
    Behavior on implicitHeight { NumberAnimation { duration: 200 } }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 12
        AppIcon {
            name: banner.model.type === "critical" || banner.model.type === "warning" ? "warning" : "info"
            color: banner.foreground
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: banner.model.title
                font: Theme.type.titleSmall.font
                color: Theme.roles.text
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: banner.model.content
                font.pixelSize: 14
                color: Theme.roles.textSecondary
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        AppButton {
            objectName: "announcement-banner-open-link"
            visible: String(banner.model.link).length > 0
            variant: "text"
            iconName: "open_in_new"
            text: L10n.tr.text("home.openFile")
            onClicked: Qt.openUrlExternally(banner.model.link)
        }
        AppIconButton {
            iconName: "close"
            Accessible.name: L10n.tr.text("common.close")
            onClicked: banner.model.dismiss()
        }
    }
}
