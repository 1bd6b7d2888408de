import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.TikTokProfile
import Korvel.Theme
import Korvel.Ui

// The TikTok download profile dialog over its model: the outputs, the save
// location and the library folder beside a summary of the previewed post.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: dialog
    required property TikTokProfileDialogModel model
    readonly property tikTokProfileView view: model.view

    objectName: "tiktok_profile_dialog"
    width: Math.min(980, (parent ? parent.width : 980) - 48)
    height: Math.min(720, (parent ? parent.height : 720) - 48)
    maximumWidth: 980
    padding: 0
    topPadding: 0
    clip: true
    closePolicy: T.Popup.NoAutoClose
    header: null
    onOpened: dialog.model.begin()
    onClosed: dialog.model.dismiss()

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: dialog.opened
        onActivated: dialog.model.cancel()
    }
    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 0.5
        color: Theme.tone.border
    }
    component Heading: AppText {
        Layout.fillWidth: true
        textStyle: Theme.type.titleSmall
        wrapMode: Text.Wrap
    }
    component SummaryRow: RowLayout {
        id: row
        property string label
        property string value
        property string valueKey
        Layout.fillWidth: true
        spacing: 8
        AppText {
            text: row.label
            color: Theme.roles.textSecondary
        }
        AppText {
            objectName: row.valueKey
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: row.value
            elide: Text.ElideMiddle
        }
    }
    component Choice: ColumnLayout {
        id: choice
        property string key
        property string title
        property string subtitle
        property bool on
        signal toggledTo(bool value)
        spacing: 0
        AppCheckBox {
            id: box
            objectName: choice.key
            Layout.fillWidth: true
            text: choice.title
            checked: choice.on
            enabled: !dialog.view.applying
            onToggled: {
                choice.toggledTo(checked);
                // A refused change shows the kept value again.
                checked = Qt.binding(() => choice.on);
            }
        }
        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            text: choice.subtitle
            color: Theme.roles.textSecondary
            textStyle: Theme.type.bodySmall
            wrapMode: Text.Wrap
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            spacing: 12
            AppIcon {
                Layout.leftMargin: 20
                name: "tune"
            }
            AppText {
                objectName: "tiktok-profile-title"
                Layout.fillWidth: true
                text: dialog.view.title
                textStyle: Theme.type.titleMedium
                elide: Text.ElideRight
            }
            AppIconButton {
                id: closeButton
                objectName: "tiktok-profile-close"
                Layout.rightMargin: 8
                enabled: !dialog.view.applying
                iconName: "close"
                text: L10n.tr.text("common.close")
                AppToolTip {
                    visible: closeButton.hovered
                    text: closeButton.text
                }
                onClicked: dialog.model.cancel()
            }
        }
        Rule {}

        Flickable {
            id: body
            readonly property bool wide: width >= 760
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: columns.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}

            GridLayout {
                id: columns
                width: body.width
                columns: body.wide ? 3 : 1
                columnSpacing: 0
                rowSpacing: 0

                ColumnLayout {
                    id: editor
                    readonly property bool twoPerRow: width >= 560
                    Layout.fillWidth: true
                    Layout.preferredWidth: body.wide ? (body.width * 2 / 3) : body.width
                    Layout.alignment: Qt.AlignTop
                    Layout.margins: 24
                    spacing: 12

                    RowLayout {
                        spacing: 8
                        AppIcon {
                            name: "music_note"
                        }
                        AppText {
                            text: "TikTok"
                            textStyle: Theme.type.titleMedium
                        }
                    }
                    Heading {
                        text: L10n.tr.text("tiktokDownload.downloadOutputs")
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: L10n.tr.text("tiktokDownload.appliedWhenAvailable")
                        color: Theme.roles.textSecondary
                        wrapMode: Text.Wrap
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: editor.twoPerRow ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 8
                        Repeater {
                            model: dialog.view.outputs
                            delegate: Choice {
                                required property tikTokProfileOutput modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: editor.twoPerRow ? (editor.width - 12) / 2 : editor.width
                                Layout.alignment: Qt.AlignTop
                                key: "tiktok-profile-" + modelData.key
                                title: modelData.title
                                subtitle: modelData.subtitle
                                on: modelData.checked
                                onToggledTo: value => dialog.model.setOutput(modelData.key, value)
                            }
                        }
                    }
                    Heading {
                        Layout.topMargin: 8
                        text: L10n.tr.text("tiktokDownload.saveLocation")
                    }
                    AppButton {
                        objectName: "tiktok-profile-save-location"
                        Layout.maximumWidth: 240
                        variant: "outlined"
                        iconName: "folder"
                        text: dialog.view.saveLocationLabel
                        enabled: dialog.view.canPress
                        onClicked: dialog.model.chooseFolder()
                    }
                    Choice {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        key: "tiktok-profile-create-library-folder"
                        title: L10n.tr.text("tiktokDownload.createLibraryFolder")
                        subtitle: L10n.tr.text("tiktokDownload.createLibraryFolderDescription")
                        on: dialog.view.createLibraryFolder
                        onToggledTo: value => dialog.model.setCreateLibraryFolder(value)
                    }
                }

                Rectangle {
                    visible: body.wide
                    Layout.fillHeight: true
                    implicitWidth: 0.5
                    color: Theme.tone.border
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: body.wide ? body.width / 3 : body.width
                    Layout.alignment: Qt.AlignTop
                    Layout.margins: 24
                    spacing: 12

                    Heading {
                        text: L10n.tr.text("tiktokDownload.thisPost")
                    }
                    AppProgressBar {
                        Layout.fillWidth: true
                        visible: dialog.view.post === "loading"
                    }
                    AppText {
                        objectName: "tiktok-profile-post-message"
                        Layout.fillWidth: true
                        visible: dialog.view.post === "failed" || dialog.view.post === "none"
                        text: dialog.view.post === "failed" ? L10n.tr.text("tiktokDownload.postResolveFailed")
                                                             : L10n.tr.text("tiktokDownload.pastePostToPreview")
                        color: dialog.view.post === "failed" ? Theme.roles.danger : Theme.roles.textSecondary
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        objectName: "tiktok-profile-file-count"
                        Layout.fillWidth: true
                        visible: dialog.view.post === "resolved"
                        text: dialog.view.filesText
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: dialog.view.post === "resolved" ? dialog.view.offered : []
                        delegate: RowLayout {
                            required property tikTokProfileOffered modelData
                            spacing: 8
                            AppIcon {
                                name: modelData.icon
                                size: 18
                                color: Theme.roles.textSecondary
                            }
                            AppText {
                                text: modelData.label
                            }
                        }
                    }
                    Rule {
                        Layout.topMargin: 4
                    }
                    Heading {
                        text: dialog.view.summaryHeading
                    }
                    SummaryRow {
                        label: L10n.tr.text("tiktokDownload.selectedOutputs")
                        value: dialog.view.chosenCount
                        valueKey: "tiktok-profile-selected-outputs"
                    }
                    SummaryRow {
                        label: L10n.tr.text("tiktokDownload.saveTo")
                        value: dialog.view.saveTo
                        valueKey: "tiktok-profile-save-to"
                    }
                    SummaryRow {
                        label: L10n.tr.text("tiktokDownload.libraryFolder")
                        value: dialog.view.libraryFolderValue
                        valueKey: "tiktok-profile-library-folder"
                    }
                }
            }
        }

        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            AppButton {
                objectName: "tiktok-profile-cancel"
                variant: "text"
                text: L10n.tr.text("common.cancel")
                enabled: !dialog.view.applying
                onClicked: dialog.model.cancel()
            }
            AppButton {
                objectName: "tiktok-profile-primary-action"
                text: dialog.view.applying ? "" : dialog.view.primaryText
                enabled: dialog.view.canPress
                onClicked: dialog.model.confirm()
                AppBusyIndicator {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: dialog.view.applying
                }
            }
        }
    }
}
