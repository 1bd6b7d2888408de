import QtQuick
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The first announcement of the maker's backend, coloured by its type, with
// its link and a dismiss button; a click shows the whole text.
Rectangle {
    id: banner
    objectName: "announcement_banner"
    required property AnnouncementBannerModel model
    readonly property bool critical: model.type === "critical"
    readonly property bool warning: model.type === "warning"
    readonly property color foreground: critical ? Theme.scheme.error
                                        : warning ? Theme.tone.warning : Theme.scheme.secondary
    readonly property bool hasLink: String(model.link).length > 0
    visible: model.visible
    implicitHeight: visible ? row.implicitHeight + 8 : 0
    color: critical ? Theme.scheme.errorContainer : warning ? Theme.tone.warningBg : Theme.scheme.secondaryContainer
    border.width: 1
    border.color: Theme.withAlpha(foreground, 0.32)
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: Theme.duration } }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: details.open()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 12
        AppIcon {
            name: banner.critical || banner.warning ? "campaign" : "info"
            color: banner.foreground
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: banner.model.title
                textStyle: Theme.type.titleSmall
                font.weight: Font.DemiBold
                color: Theme.scheme.onSurface
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: banner.model.content
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.roles.textSecondary
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        AppButton {
            objectName: "announcement-banner-open-link"
            visible: banner.hasLink
            variant: "text"
            iconName: "open_in_new"
            text: L10n.tr.text("home.openFile")
            onClicked: Qt.openUrlExternally(banner.model.link)
        }
        BannerDismissButton {
            objectName: "announcement-banner-dismiss"
            onClicked: banner.model.dismiss()
        }
    }

    AppDialog {
        id: details
        objectName: "announcement-dialog"
        title: banner.model.title
        closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside
        // Controls defer their delegates; the ids inside are this file's own.
        // qmllint disable deferred-property-id
        contentItem: Flickable {
            implicitWidth: 460
            implicitHeight: Math.min(fullText.implicitHeight, 360)
            contentHeight: fullText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: fullText
                width: parent.width
                text: banner.model.content
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Theme.type.bodyMedium.font
                color: Theme.roles.text
                selectionColor: Theme.roles.selectedBackground
                selectedTextColor: Theme.roles.selectedForeground
            }
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "announcement-dialog-open-link"
                visible: banner.hasLink
                variant: "text"
                iconName: "open_in_new"
                text: L10n.tr.text("home.openFile")
                onClicked: {
                    details.close()
                    Qt.openUrlExternally(banner.model.link)
                }
            }
            AppButton {
                objectName: "announcement-dialog-close"
                text: L10n.tr.text("common.close")
                onClicked: details.close()
            }
            Item { implicitWidth: 16 }
        }
    }
}
