import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Following
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// How one followed source is watched: notify only, or notify and download
// new uploads with a preset, format, quality, folder and age limit.
// The cards and fields reach the dialog by id.
// qmllint disable unqualified deferred-property-id
AppDialog {
    id: dialog
    property WatchSettingsDialogModel model: null

    objectName: "watch-settings-dialog"
    minimumWidth: 0
    maximumWidth: 620
    width: Math.min(620, (parent ? parent.width : 620) - 32)
    height: Math.min(720, implicitHeight, (parent ? parent.height : 720) - 32)
    padding: 0
    topPadding: 0
    header: null

    // The model's lists as the drop-downs show them.
    function labelsOf(list, label) {
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(label(list[i]))
        return out
    }
    function positionOf(list, value) {
        for (let i = 0; i < list.length; ++i) {
            if (list[i] === value)
                return i
        }
        return -1
    }

    component ModeCard: Rectangle {
        id: card
        property bool selected
        property string iconName
        property string label
        property string description
        signal chosen()
        Layout.fillWidth: true
        implicitHeight: cardText.implicitHeight + 24
        radius: Theme.radius.card
        color: selected ? Qt.alpha(Theme.roles.accent, 0.10) : "transparent"
        border.width: 1
        border.color: selected ? Theme.roles.accent : Theme.roles.border
        Accessible.role: Accessible.RadioButton
        Accessible.checked: selected
        Accessible.name: label
        TapHandler { onTapped: card.chosen() }
        AppIcon { id: cardIcon; anchors.left: parent.left; anchors.leftMargin: 14; anchors.verticalCenter: parent.verticalCenter; name: card.iconName; size: 22 }
        Column {
            id: cardText
            anchors.left: cardIcon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText { width: parent.width; text: card.label; textStyle: Theme.type.titleSmall; wrapMode: Text.Wrap }
            AppText {
                width: parent.width
                text: card.description
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }
    component Field: Column {
        id: field
        property string label
        default property alias control: holder.data
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 4
        AppText { width: parent.width; text: field.label; textStyle: Theme.type.labelMedium; color: Theme.roles.textSecondary }
        Item { id: holder; width: parent.width; height: 40 }
    }

    contentItem: ColumnLayout {
        spacing: 0
        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText { text: L10n.tr.text("followingWorkspace.watchSettings"); textStyle: Theme.type.titleMedium }
                AppText {
                    Layout.fillWidth: true
                    text: dialog.model ? dialog.model.channelLine : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.roles.textSecondary
                }
            }
            AppIconButton {
                objectName: "watch-settings-close"
                iconName: "close"
                Accessible.name: L10n.tr.text("common.close")
                onClicked: dialog.close()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.roles.border }

        Flickable {
            id: middle
            objectName: "watch-settings-body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(body.implicitHeight + 32, 560)
            contentHeight: body.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            ColumnLayout {
                id: body
                x: 16
                y: 16
                width: middle.width - 32
                spacing: 12
                readonly property bool automatic: dialog.model !== null && dialog.model.mode === 1
                readonly property bool wide: width >= 480

                AppText { text: L10n.tr.text("followingWorkspace.watchMode"); textStyle: Theme.type.labelLarge }
                ModeCard {
                    objectName: "watch-mode-notify-only"
                    selected: !body.automatic
                    iconName: "notifications"
                    label: L10n.tr.text("followingWorkspace.notifyOnly")
                    description: L10n.tr.text("followingWorkspace.notifyOnlyDescription")
                    onChosen: dialog.model.mode = 0
                }
                ModeCard {
                    objectName: "watch-mode-auto-download"
                    selected: body.automatic
                    iconName: "download"
                    label: L10n.tr.text("followingWorkspace.notifyAndAutoDownload")
                    description: L10n.tr.text("followingWorkspace.autoDownloadDescription")
                    onChosen: dialog.model.mode = 1
                }

                Item {
                    visible: body.automatic
                    Layout.fillWidth: true
                    implicitHeight: Math.max(settingsTitle.implicitHeight, presetLine.implicitHeight)
                    AppText {
                        id: settingsTitle
                        anchors.left: parent.left
                        anchors.right: presetLine.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: L10n.tr.text("followingWorkspace.downloadSettings")
                        textStyle: Theme.type.labelLarge
                    }
                    AppText {
                        id: presetLine
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width / 2)
                        elide: Text.ElideRight
                        text: dialog.model && dialog.model.presetName.length > 0 ? dialog.model.presetName
                                                                                 : L10n.tr.text("followingWorkspace.downloadPreset")
                        textFormat: Text.PlainText
                        color: Theme.roles.textSecondary
                    }
                }
                GridLayout {
                    visible: body.automatic
                    Layout.fillWidth: true
                    columns: body.wide ? 2 : 1
                    columnSpacing: 12
                    rowSpacing: 12
                    Field {
                        label: L10n.tr.text("libraryExplorer.type")
                        FollowingComboBox {
                            objectName: "watch-settings-type"
                            width: parent.width
                            model: [L10n.tr.text("configDialog.video"), L10n.tr.text("configDialog.audio")]
                            currentIndex: dialog.model && dialog.model.audioOnly ? 1 : 0
                            onActivated: index => dialog.model.audioOnly = index === 1
                        }
                    }
                    Field {
                        label: L10n.tr.text("home.formatLabel")
                        FollowingComboBox {
                            objectName: "watch-settings-format"
                            width: parent.width
                            model: dialog.model ? dialog.labelsOf(dialog.model.containers, c => c.toUpperCase()) : []
                            currentIndex: dialog.model ? dialog.positionOf(dialog.model.containers, dialog.model.container) : -1
                            onActivated: index => dialog.model.container = dialog.model.containers[index]
                        }
                    }
                    Field {
                        label: L10n.tr.text("home.qualityLabel")
                        FollowingComboBox {
                            objectName: "watch-settings-quality"
                            width: parent.width
                            model: dialog.model ? dialog.labelsOf(dialog.model.qualities, q => q === 0
                                ? L10n.tr.text("home.preset.bestQualityShort")
                                : q + (dialog.model.audioOnly ? " kbps" : "p")) : []
                            currentIndex: dialog.model ? dialog.positionOf(dialog.model.qualities, dialog.model.quality) : -1
                            onActivated: index => dialog.model.quality = dialog.model.qualities[index]
                        }
                    }
                    Field {
                        label: L10n.tr.text("tiktokDownload.saveTo")
                        Rectangle {
                            objectName: "watch-settings-destination"
                            anchors.fill: parent
                            radius: Theme.radius.input
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.roles.border
                            AppIcon { id: folderIcon; anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "folder"; size: 18 }
                            AppText {
                                anchors.left: folderIcon.right
                                anchors.leftMargin: 8
                                anchors.right: parent.right
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                text: !dialog.model ? "" : dialog.model.destinationIsLibrary
                                      ? L10n.tr.text("navigation.library") : dialog.model.destination
                                textFormat: Text.PlainText
                                wrapMode: Text.NoWrap
                                maximumLineCount: 1
                                elide: Text.ElideMiddle
                            }
                        }
                    }
                }
                Field {
                    visible: body.automatic
                    label: L10n.tr.text("followingWorkspace.uploadAgeLimit")
                    FollowingComboBox {
                        objectName: "watch-settings-lookback"
                        width: parent.width
                        model: dialog.model ? dialog.labelsOf(dialog.model.lookbacks, h => h === 24
                            ? L10n.tr.text("followingWorkspace.within24Hours") : h === 72
                            ? L10n.tr.text("followingWorkspace.within3Days") : h === 168
                            ? L10n.tr.text("followingWorkspace.within7Days")
                            : L10n.tr.named("followingWorkspace.withinHours", {hours: h})) : []
                        currentIndex: dialog.model ? dialog.positionOf(dialog.model.lookbacks, dialog.model.lookbackHours) : -1
                        onActivated: index => dialog.model.lookbackHours = dialog.model.lookbacks[index]
                    }
                }
                Rectangle {
                    objectName: "watch-settings-summary"
                    visible: body.automatic
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: Theme.radius.card
                    color: Theme.roles.surface2
                    Rectangle {
                        id: dot
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: dialog.model && dialog.model.autoStart ? Theme.roles.success : Theme.roles.textMuted
                    }
                    AppText {
                        anchors.left: dot.right
                        anchors.leftMargin: 8
                        anchors.right: perCheck.left
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: L10n.tr.text(dialog.model && dialog.model.autoStart ? "followingWorkspace.autoStartOn"
                                                                                   : "followingWorkspace.autoStartOff")
                    }
                    AppText {
                        id: perCheck
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr.named("followingWorkspace.maxItemsPerCheck", {count: "20"})
                        color: Theme.roles.textSecondary
                    }
                }
                AppText {
                    objectName: "watch-settings-validation-error"
                    visible: dialog.model !== null && dialog.model.errorKey.length > 0
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: visible ? L10n.tr.text(dialog.model.errorKey) : ""
                    color: Theme.roles.danger
                }
                AppText {
                    visible: body.automatic
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: L10n.tr.text("followingWorkspace.autoDownloadFutureOnly")
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.roles.border }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "watch-settings-cancel"
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "watch-settings-save"
                enabled: dialog.model !== null && dialog.model.errorKey.length === 0
                text: L10n.tr.text("common.save")
                onClicked: {
                    dialog.model.save()
                    dialog.close()
                }
            }
        }
    }
}
