import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The body of the About destination, at most 980 px wide under the shell's
// destination frame: the product and its build, the update check, and the
// brand's legal and contact links.
Flickable {
    id: about
    objectName: "about_screen"
    required property SettingsScreenServices services
    readonly property SettingsAboutPage page: services.openAboutPage(about)
    clip: true
    contentWidth: width
    contentHeight: aboutBody.height + 24
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: AppScrollBar {}

    Connections {
        target: about.page
        function onNotice(error: bool, text: string) {
            if (error)
                AppSnackBar.error(text)
            else
                AppSnackBar.success(text)
        }
    }

    Column {
        id: aboutBody
        objectName: "settings_about_section"
        width: Math.min(980, about.width - 48)
        x: (about.width - width) / 2
        y: 24
        spacing: 16

        SettingsCard {
            width: aboutBody.width
            AppText {
                width: parent.width
                // Whole pixels, so the card's border stays on the pixel grid.
                height: Math.ceil(implicitHeight)
                padding: 16
                wrapMode: Text.Wrap
                text: L10n.tr.named("settings.aboutPolicyIntro", {appName: L10n.tr.appName})
                color: Theme.roles.textMuted
                textStyle: Theme.type.bodySmall
                lineHeight: 1.55
            }
            SettingsRowDivider {}
            SettingsRow {
                objectName: "settings_about_identity"
                icon: "info"
                title: about.page.productName
                subtitle: about.page.identity
            }
            SettingsRowDivider {}
            SettingsRow {
                objectName: "settings_about_check_updates"
                icon: "system_update"
                title: L10n.tr.text("settings.aboutCheckUpdates")
                tappable: !about.page.checking
                onTapped: about.page.checkForUpdates()
                Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    SettingsChevron {
                        anchors.centerIn: parent
                        visible: !about.page.checking
                    }
                    AppBusyIndicator {
                        objectName: "settings_about_checking"
                        anchors.centerIn: parent
                        visible: about.page.checking
                        width: 16
                        height: 16
                    }
                }
            }
        }

        SettingsCard {
            width: aboutBody.width
            // The rows reach the page by id, which the linter of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            Repeater {
                model: about.page.links
                Column {
                    id: linkRow
                    required property settingsAboutLink modelData
                    required property int index
                    width: aboutBody.width
                    SettingsRowDivider { visible: linkRow.index > 0 }
                    SettingsRow {
                        objectName: linkRow.modelData.key
                        icon: linkRow.modelData.icon
                        title: L10n.tr.text(linkRow.modelData.titleKey)
                        tappable: true
                        onTapped: about.page.open(linkRow.modelData.url)
                        AppIcon {
                            name: "open_in_new"
                            size: 16
                            color: Theme.roles.textMuted
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
