pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// Adds or edits one sorting rule: its name, what it matches and what it
// does. The form is checked on submit; the preview follows the template.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property AddEditSortingRuleDialogModel model

    objectName: "sorting-rule-dialog"
    title: L10n.tr.text(dialog.model.editing ? "sortingRules.editRule" : "sortingRules.addRule")
    maximumWidth: 480
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: nameField.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    component RuleField: AppTextField {
        property string errorKey
        Layout.fillWidth: true
        errorText: errorKey.length > 0 ? L10n.tr.text(errorKey) : ""
        Keys.onReturnPressed: dialog.model.submit()
        Keys.onEnterPressed: dialog.model.submit()
    }

    contentItem: ScrollView {
        id: scroller
        implicitWidth: 432
        implicitHeight: form.implicitHeight + form.y
        contentWidth: availableWidth
        contentHeight: implicitHeight
        clip: true

        ColumnLayout {
            id: form
            // Room for the first field's floating label.
            y: 8
            // The overlay sits outside the window's mirrored tree.
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            width: scroller.availableWidth
            spacing: 12

            RuleField {
                id: nameField
                objectName: "sorting-rule-name"
                label: L10n.tr.text("sortingRules.ruleName")
                text: dialog.model.name
                errorKey: dialog.model.nameError
                onTextEdited: dialog.model.name = text
            }
            AppText {
                Layout.topMargin: 4
                text: L10n.tr.text("sortingRules.conditions")
                textStyle: Theme.type.titleSmall
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                RuleField {
                    objectName: "sorting-rule-platform"
                    Layout.preferredWidth: 1
                    label: L10n.tr.text("sortingRules.platform")
                    placeholderText: "youtube, tiktok…"
                    text: dialog.model.platform
                    onTextEdited: dialog.model.platform = text
                }
                RuleField {
                    objectName: "sorting-rule-extension"
                    Layout.preferredWidth: 1
                    label: L10n.tr.text("sortingRules.fileExt")
                    placeholderText: "mp4, mp3…"
                    text: dialog.model.fileExtension
                    onTextEdited: dialog.model.fileExtension = text
                }
            }
            RuleField {
                objectName: "sorting-rule-url"
                label: L10n.tr.text("sortingRules.urlContains")
                placeholderText: "playlist, shorts…"
                text: dialog.model.urlContains
                onTextEdited: dialog.model.urlContains = text
            }
            RuleField {
                objectName: "sorting-rule-folder"
                label: L10n.tr.text("sortingRules.destFolder")
                placeholderText: dialog.model.folderHint
                text: dialog.model.destFolder
                errorKey: dialog.model.folderError
                onTextEdited: dialog.model.destFolder = text
            }
            RuleField {
                objectName: "sorting-rule-template"
                label: L10n.tr.text("sortingRules.renameTemplate")
                placeholderText: "{title} - {uploader} ({date}).{ext}"
                text: dialog.model.renameTemplate
                errorKey: dialog.model.templateError
                onTextEdited: dialog.model.renameTemplate = text
            }
            AppText {
                objectName: "sorting-rule-preview"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.model.preview
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: Theme.roles.accent
                textStyle: Theme.type.bodySmall
            }
        }
    }

    footer: Flow {
        layoutDirection: L10n.rightToLeft ? Qt.LeftToRight : Qt.RightToLeft
        padding: 24
        topPadding: 8
        spacing: 8
        AppButton {
            objectName: "sorting-rule-submit"
            text: L10n.tr.text(dialog.model.editing ? "sortingRules.save" : "sortingRules.add")
            onClicked: dialog.model.submit()
        }
        AppButton {
            objectName: "sorting-rule-cancel"
            variant: "text"
            text: L10n.tr.text("sortingRules.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
