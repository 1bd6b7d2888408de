import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The proxy rotation list: entries are added and removed in a working list
// that only Save stores. Entries show with their passwords masked.
AppDialog {
    id: dialog
    objectName: "proxy_rotation_dialog"
    required property SettingsNetworkPage page
    property bool inError: false
    readonly property list<string> entries: page.rotationShown

    title: L10n.tr.text("settingsNetwork.proxyRotation")
    maximumWidth: 520 + 48
    onAboutToShow: {
        page.openRotation()
        field.text = ""
        inError = false
        field.forceActiveFocus()
    }

    function add() {
        if (!page.addRotationEntry(field.text)) {
            inError = true
            return
        }
        inError = false
        field.text = ""
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    // The delegates reach the dialog by id, which the linter of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    contentItem: Column {
        width: 520
        spacing: 8
        AppText {
            width: parent.width
            text: L10n.tr.text("settingsNetworkAdvanced.proxyFormats")
            wrapMode: Text.Wrap
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
            bottomPadding: 8 - halfLeading
        }
        Row {
            spacing: 8
            SettingsTextField {
                id: field
                objectName: "rotation_proxy_url_field"
                width: 520 - 8 - addButton.width
                label: L10n.tr.text("settingsNetwork.addProxy")
                errorText: dialog.inError ? L10n.tr.text("home.urlInvalid") : ""
                onTextEdited: dialog.inError = false
                onAccepted: dialog.add()
            }
            AppIconButton {
                id: addButton
                objectName: "rotation_proxy_add"
                iconName: "add"
                selected: true
                ToolTip.text: L10n.tr.text("settingsNetwork.addProxy")
                ToolTip.visible: hovered
                onClicked: dialog.add()
            }
        }
        AppText {
            objectName: "rotation_proxy_empty"
            visible: dialog.entries.length === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            topPadding: 24 + halfLeading
            bottomPadding: 24 - halfLeading
            text: L10n.tr.text("settingsNetwork.proxyRotationNone")
            color: Theme.roles.textMuted
        }
        ListView {
            id: list
            objectName: "rotation_proxy_list"
            visible: dialog.entries.length > 0
            width: parent.width
            height: Math.max(49, Math.min(250, 49 * dialog.entries.length,
                                          (dialog.parent ? dialog.parent.height * 0.68 : 250) - 160))
            clip: true
            model: dialog.entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            delegate: Item {
                id: entry
                required property string modelData
                required property int index
                width: list.width
                height: 49
                Rectangle {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: Theme.roles.accent
                }
                Text {
                    x: 32
                    width: parent.width - 32 - remove.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: "monospace"
                    font.pixelSize: 13
                    color: Theme.roles.text
                }
                AppIconButton {
                    id: remove
                    objectName: "rotation_proxy_remove_" + entry.index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon {
                        name: "delete"
                        size: 20
                        color: Theme.roles.danger
                    }
                    ToolTip.text: L10n.tr.text("common.delete")
                    ToolTip.visible: hovered
                    onClicked: dialog.page.removeRotationEntry(entry.index)
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    visible: entry.index < dialog.entries.length - 1
                    color: Theme.roles.border
                }
            }
        }
    }
    footer: SettingsDialogFooter {
        SettingsButton {
            objectName: "rotation_proxy_save"
            text: L10n.tr.text("common.save")
            onClicked: {
                dialog.page.saveRotation()
                dialog.close()
            }
        }
        SettingsButton {
            objectName: "rotation_proxy_cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable unqualified
    // qmllint enable deferred-property-id
}
