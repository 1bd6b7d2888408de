import QtQuick
import QtQuick.Layouts
import Korvel.BrowserLauncher
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The companion browser's page: one card with how its installation stands
// and the buttons that fit, all read from the launcher.
Item {
    id: launcherPage
    objectName: "korvel-browser-launcher"
    required property KorvelBrowserLauncher launcher
    // The Browser destination is the one shown.
    property bool active: true

    readonly property string productName: Theme.brandName + " " + L10n.tr.text("navigation.browser")
    readonly property string title: launcherPage.launcher.titleKey === "" ? ""
                                    : L10n.tr.named(launcherPage.launcher.titleKey, {appName: Theme.brandName})
    readonly property string versionLine: launcherPage.launcher.version === "" ? ""
                                          : L10n.tr.positional("browser.launcher.version", [launcherPage.launcher.version])
    readonly property color toneColor: {
        switch (launcherPage.launcher.tone) {
        case KorvelBrowserLauncher.Secondary: return Theme.roles.textSecondary
        case KorvelBrowserLauncher.Success: return Theme.tone.success
        case KorvelBrowserLauncher.Warning: return Theme.tone.warning
        case KorvelBrowserLauncher.Error: return Theme.scheme.error
        default: return Theme.roles.accent
        }
    }

    implicitHeight: card.height

    Component.onCompleted: launcherPage.launcher.shown = launcherPage.active && launcherPage.visible
    Component.onDestruction: launcherPage.launcher.shown = false
    onActiveChanged: launcherPage.launcher.shown = launcherPage.active && launcherPage.visible
    onVisibleChanged: launcherPage.launcher.shown = launcherPage.active && launcherPage.visible

    Connections {
        target: launcherPage.launcher
        function onOpenFailed() {
            AppSnackBar.error(L10n.tr.named("browser.launcher.openFailed", {appName: Theme.brandName}))
        }
    }

    Rectangle {
        id: card
        objectName: "korvel_browser_status_panel"
        readonly property bool wide: width >= 560
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: content.implicitHeight + 40
        radius: Math.min(Theme.radius.card, 12)
        color: Theme.roles.surface2
        border.width: 1
        border.color: Theme.roles.border
        Behavior on height { NumberAnimation { duration: Theme.duration } }

        Accessible.role: Accessible.Grouping
        Accessible.name: launcherPage.versionLine === "" ? launcherPage.title : launcherPage.title + ". " + launcherPage.versionLine

        GridLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 20
            columns: card.wide ? 3 : 1
            columnSpacing: 20
            rowSpacing: 16

            Image {
                objectName: "korvel_browser_product_icon"
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                Layout.alignment: card.wide ? Qt.AlignVCenter : Qt.AlignLeft
                source: Qt.resolvedUrl("assets/brands/korvel/korvel_browser_icon.png")
                sourceSize.width: 128
                sourceSize.height: 128
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: launcherPage.productName
            }

            ColumnLayout {
                id: details
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        AppBusyIndicator {
                            objectName: "korvel_browser_status_spinner"
                            anchors.fill: parent
                            visible: launcherPage.launcher.spinning
                            shown: visible
                            strokeWidth: 2
                            color: launcherPage.toneColor
                        }
                        AppIcon {
                            objectName: "korvel_browser_status_icon"
                            anchors.centerIn: parent
                            visible: !launcherPage.launcher.spinning
                            name: launcherPage.launcher.statusIcon
                            size: 18
                            color: launcherPage.toneColor
                            Behavior on color { ColorAnimation { duration: Theme.duration } }
                        }
                    }
                    AppText {
                        objectName: "korvel_browser_status_message"
                        Layout.fillWidth: true
                        textStyle: Theme.type.titleSmall
                        weight: Font.Bold
                        wrapMode: Text.Wrap
                        text: launcherPage.title
                        color: Theme.roles.text
                    }
                }
                AppText {
                    objectName: "korvel_browser_version"
                    Layout.fillWidth: true
                    Layout.leftMargin: 26
                    visible: launcherPage.versionLine !== ""
                    text: launcherPage.versionLine
                    color: Theme.roles.textSecondary
                }
                AppProgressBar {
                    objectName: "korvel_browser_progress"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.preferredHeight: 6
                    visible: launcherPage.launcher.bar !== KorvelBrowserLauncher.None
                    shown: visible
                    indeterminate: launcherPage.launcher.bar === KorvelBrowserLauncher.Indeterminate
                    value: launcherPage.launcher.progress
                    barColor: Theme.roles.accent
                    trackColor: Theme.highContrast ? Theme.roles.background : Theme.roles.surface3
                    barRadius: Math.min(Theme.radius.card, 12)
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: launcherPage.launcher.counts
                    AppText {
                        objectName: "korvel_browser_downloaded"
                        Layout.fillWidth: true
                        text: L10n.tr.positional("browser.launcher.downloadedOfTotal",
                                                 [L10n.tr.ltrIsolate(launcherPage.launcher.downloaded),
                                                  L10n.tr.ltrIsolate(launcherPage.launcher.total)])
                        color: Theme.roles.textSecondary
                    }
                    AppText {
                        objectName: "korvel_browser_percentage"
                        text: launcherPage.launcher.percentage + "%"
                        weight: Font.Bold
                        color: Theme.roles.text
                    }
                }
            }

            Flow {
                id: actions
                // The buttons side by side, wrapping only when that is wider than the room.
                readonly property real naturalWidth: {
                    let width = 0
                    for (let i = 0; i < buttons.count; ++i) {
                        const button = buttons.itemAt(i)
                        if (button)
                            width += button.implicitWidth + (i > 0 ? spacing : 0)
                    }
                    return width
                }
                Layout.alignment: card.wide ? Qt.AlignVCenter : Qt.AlignLeft
                Layout.preferredWidth: Math.min(naturalWidth, card.wide ? content.width / 2 : content.width)
                visible: launcherPage.launcher.actions.length > 0
                spacing: 8

                Repeater {
                    id: buttons
                    model: launcherPage.launcher.actions
                    // The delegates press through this page by id.
                    // qmllint disable unqualified
                    delegate: AppButton {
                        id: button
                        required property var modelData
                        objectName: button.modelData.objectName
                        variant: button.modelData.style
                        text: L10n.tr.text(button.modelData.labelKey)
                        iconName: button.modelData.icon
                        iconSize: 18
                        foreground: button.modelData.style === "text" ? Theme.roles.textSecondary
                                    : button.modelData.style === "outlined" ? Theme.roles.accent : button.labelColor
                        borderColor: Qt.alpha(Theme.roles.accent, 0.64)
                        onClicked: launcherPage.launcher.press(button.modelData.action)
                    }
                }
            }
        }
    }
}
