import QtQuick
import QtQuick.Layouts
import Korvel.BrowserLauncher
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The companion browser's page: one card with how its installation stands
// and the buttons that fit, all read from the launcher.
Item {
    id: screen
    objectName: "korvel-browser-launcher"
    required property KorvelBrowserLauncher launcher
    // The Browser destination is the one shown.
    property bool active: true

    readonly property string productName: Theme.brandName + " " + L10n.tr.text("navigation.browser")
    readonly property string title: screen.launcher.titleKey === "" ? ""
                                    : L10n.tr.named(screen.launcher.titleKey, {appName: Theme.brandName})
    readonly property string versionLine: screen.launcher.version === "" ? ""
                                          : L10n.tr.positional("browser.launcher.version", [screen.launcher.version])
    readonly property color toneColor: {
        switch (screen.launcher.tone) {
        case KorvelBrowserLauncher.Secondary: return Theme.roles.textSecondary
        case KorvelBrowserLauncher.Success: return Theme.tone.success
        case KorvelBrowserLauncher.Warning: return Theme.tone.warning
        case KorvelBrowserLauncher.Error: return Theme.scheme.error
        default: return Theme.roles.accent
        }
    }

    implicitHeight: card.height

    Component.onCompleted: screen.launcher.shown = screen.active && screen.visible
    Component.onDestruction: screen.launcher.shown = false
    onActiveChanged: screen.launcher.shown = screen.active && screen.visible
    onVisibleChanged: screen.launcher.shown = screen.active && screen.visible

    Connections {
        target: screen.launcher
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

        Accessible.role: Accessible.Grouping
        Accessible.name: screen.versionLine === "" ? screen.title : screen.title + ". " + screen.versionLine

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
                sourceSize: Qt.size(128, 128)
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: screen.productName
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
                            visible: screen.launcher.spinning
                            shown: visible
                            strokeWidth: 2
                            color: screen.toneColor
                        }
                        AppIcon {
                            objectName: "korvel_browser_status_icon"
                            anchors.centerIn: parent
                            visible: !screen.launcher.spinning
                            name: screen.launcher.statusIcon
                            size: 18
                            color: screen.toneColor
                            Behavior on color { ColorAnimation { duration: Theme.duration } }
                        }
                    }
                    AppText {
                        objectName: "korvel_browser_status_message"
                        Layout.fillWidth: true
                        textStyle: Theme.type.titleSmall
                        weight: Font.Bold
                        wrapMode: Text.Wrap
                        text: screen.title
                        color: Theme.roles.text
                    }
                }
                AppText {
                    objectName: "korvel_browser_version"
                    Layout.fillWidth: true
                    Layout.leftMargin: 26
                    visible: screen.versionLine !== ""
                    text: screen.versionLine
                    color: Theme.roles.textSecondary
                }
                AppProgressBar {
                    objectName: "korvel_browser_progress"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.preferredHeight: 6
                    visible: screen.launcher.bar !== KorvelBrowserLauncher.None
                    shown: visible
                    indeterminate: screen.launcher.bar === KorvelBrowserLauncher.Indeterminate
                    value: screen.launcher.progress
                    barColor: Theme.roles.accent
                    trackColor: Theme.highContrast ? Theme.roles.background : Theme.roles.surface3
                    barRadius: Math.min(Theme.radius.card, 12)
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: screen.launcher.bar !== KorvelBrowserLauncher.None
                             && screen.launcher.titleKey === "browser.launcher.downloading"
                    AppText {
                        objectName: "korvel_browser_downloaded"
                        Layout.fillWidth: true
                        text: L10n.tr.positional("browser.launcher.downloadedOfTotal",
                                                 [screen.launcher.downloaded, screen.launcher.total])
                        color: Theme.roles.textSecondary
                    }
                    AppText {
                        objectName: "korvel_browser_percentage"
                        text: screen.launcher.percentage + "%"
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
                visible: screen.launcher.actions.length > 0
                spacing: 8

                Repeater {
                    id: buttons
                    model: screen.launcher.actions
                    delegate: AppButton {
                        required property var modelData
                        objectName: modelData.objectName
                        variant: modelData.style
                        text: L10n.tr.text(modelData.labelKey)
                        iconName: modelData.icon
                        iconSize: 18
                        foreground: modelData.style === "text" ? Theme.roles.textSecondary
                                    : modelData.style === "outlined" ? Theme.roles.accent : labelColor
                        borderColor: Qt.alpha(Theme.roles.accent, 0.64)
                        onClicked: screen.launcher.press(modelData.action)
                    }
                }
            }
        }
    }
}
