import QtQuick
import QtQuick.Layouts
import Korvel.CrashSignals
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The offered update and its in-app steps: compact below 840 wide, one row
// otherwise; a progress line while downloading or verifying, and the crashes
// the update fixes while it waits. A click opens the update dialog while the
// update waits.
Rectangle {
    id: banner
    objectName: "update_banner"
    required property UpdateBannerModel model
    // The brand's logo, shown for an optional update that waits.
    property url logoSource
    readonly property bool compact: width < 840
    readonly property bool failed: model.effectiveStatus === UpdateBannerModel.Failed
    readonly property color accent: Theme.roles.accent
    readonly property color errorColor: Theme.scheme.error

    visible: model.visible
    implicitHeight: visible ? body.implicitHeight : 0
    radius: model.radius
    color: Theme.roles.surface1
    border.width: 1
    border.color: Theme.roles.border
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: Theme.duration } }

    MouseArea {
        anchors.fill: parent
        enabled: banner.model.clickable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: banner.model.open()
    }

    ColumnLayout {
        id: body
        width: parent.width
        spacing: 0

        GridLayout {
            id: content
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: banner.compact ? 8 : 12
            Layout.bottomMargin: banner.compact ? 8 : 12
            columns: banner.compact ? 1 : 4
            columnSpacing: 12
            rowSpacing: banner.compact ? 4 : 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Item {
                    implicitWidth: 34
                    implicitHeight: 34
                    Layout.alignment: Qt.AlignTop
                    Image {
                        objectName: "update-banner-korvel-icon"
                        anchors.fill: parent
                        visible: banner.model.showsBrandLogo
                        source: visible ? banner.logoSource : ""
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                        Accessible.name: "Korvel"
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !banner.model.showsBrandLogo
                        name: banner.model.iconName
                        size: 24
                        color: banner.failed ? banner.errorColor : banner.accent
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        objectName: "update-banner-title"
                        Layout.fillWidth: true
                        text: banner.model.title
                        font.weight: Font.Bold
                        color: banner.failed ? banner.errorColor : Theme.scheme.onSurface
                        maximumLineCount: banner.compact ? 4 : 2
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: "update-banner-subtitle"
                        Layout.fillWidth: true
                        visible: !banner.compact && text.length > 0
                        text: banner.model.subtitle
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textSecondary
                        maximumLineCount: banner.model.subtitleLines
                        elide: Text.ElideRight
                    }
                }
                BannerDismissButton {
                    objectName: "update-banner-dismiss"
                    Layout.alignment: Qt.AlignTop
                    visible: banner.compact && banner.model.canDismiss
                    onClicked: banner.model.dismiss()
                }
            }

            AppText {
                Layout.fillWidth: true
                Layout.leftMargin: 46
                visible: banner.compact && text.length > 0
                text: banner.model.subtitle
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                maximumLineCount: banner.model.subtitleLines
                elide: Text.ElideRight
            }

            AppButton {
                objectName: "update-banner-primary-action"
                Layout.alignment: banner.compact ? Qt.AlignRight : Qt.AlignVCenter
                Layout.topMargin: banner.compact ? 4 : 0
                visible: banner.model.hasPrimaryAction
                iconName: banner.model.primaryIcon
                text: banner.model.primaryLabel
                font.weight: Font.DemiBold
                font.pixelSize: 16
                fillColor: Theme.withAlpha(banner.accent, 0.15)
                labelColor: banner.accent
                background: Rectangle {
                    radius: Math.min(banner.model.actionRadius, height / 2)
                    color: Theme.withAlpha(banner.accent, 0.15)
                }
                onClicked: banner.model.pressPrimary()
            }

            BannerDismissButton {
                objectName: "update-banner-dismiss"
                Layout.alignment: Qt.AlignVCenter
                visible: !banner.compact && banner.model.canDismiss
                onClicked: banner.model.dismiss()
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.leftMargin: 58
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            active: banner.model.showFixBlock && banner.model.fixBlock !== null
            visible: active && banner.model.fixBlock.visible
            sourceComponent: fixBlock
        }

        AppProgressBar {
            objectName: "update-banner-progress"
            Layout.fillWidth: true
            implicitHeight: 3
            visible: banner.model.showProgress
            indeterminate: banner.model.progressIndeterminate
            value: banner.model.progress
            barColor: banner.accent
            trackColor: Theme.withAlpha(banner.accent, 0.25)
            barRadius: 0
        }
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: fixBlock
        UpdateFixBlock {
            model: banner.model.fixBlock
            emphasized: true
        }
    }

    Connections {
        target: banner.model
        function onDialogRequested() {
            dialog.open()
        }
    }
    Connections {
        target: banner.model.dialog
        function onAvailableChanged() {
            if (!banner.model.dialog.available)
                dialog.close()
        }
    }

    UpdateDialog {
        id: dialog
        model: banner.model.dialog.model
        translator: function(key, args) { return L10n.tr.named(key, args) }
        fixBlock: banner.model.fixBlock !== null ? dialogFixBlock : null
    }
    Component {
        id: dialogFixBlock
        UpdateFixBlock {
            model: banner.model.fixBlock
        }
    }
    // qmllint enable unqualified
}
