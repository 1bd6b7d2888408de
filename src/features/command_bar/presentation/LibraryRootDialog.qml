import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// qmllint disable unqualified deferred-property-id

// A Library Root question: the folder to confirm (shown selectable so it can
// be copied), the choice between moving the library and starting empty, or
// the post-download move. Answers "primary", "secondary", or nothing.
CommandBarDialog {
    id: dialog
    required property ChoiceDialogModel model
    required property string dialogName
    required property string primaryLabel
    property string secondaryLabel
    property string secondaryIcon
    property bool closesOnOutsideClick: false

    objectName: dialog.dialogName
    title: dialog.model.title
    minimumWidth: Math.min(480, (parent ? parent.width : 480) - 48)
    maximumWidth: 480
    closePolicy: dialog.closesOnOutsideClick ? T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside : T.Popup.CloseOnEscape
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Item {
        implicitWidth: 432
        implicitHeight: content.implicitHeight
        Column {
            id: content
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: dialog.model.message
                wrapMode: Text.Wrap
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Rectangle {
                objectName: dialog.dialogName + "-path"
                visible: dialog.model.detail.length > 0
                width: parent.width
                height: path.implicitHeight + 20
                radius: Theme.radius.input
                color: Theme.roles.surface2
                TextEdit {
                    id: path
                    anchors.fill: parent
                    anchors.margins: 10
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: dialog.model.detail
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: dialog.dialogName + "-primary"
            text: dialog.primaryLabel
            onClicked: dialog.model.answerWith("primary")
        }
        AppButton {
            objectName: dialog.dialogName + "-secondary"
            visible: dialog.secondaryLabel.length > 0
            variant: "outlined"
            iconName: dialog.secondaryIcon
            text: dialog.secondaryLabel
            onClicked: dialog.model.answerWith("secondary")
        }
        AppButton {
            objectName: dialog.dialogName + "-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
