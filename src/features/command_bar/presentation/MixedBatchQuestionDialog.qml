import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// A question of the mixed batch import: its text, the listed inputs it is
// about, Cancel and the filled confirm button. Dismissing answers no.
CommandBarDialog {
    id: dialog
    required property ChoiceDialogModel model
    property list<string> lines: []
    property string cancelLabel
    property string cancelId
    property string confirmLabel
    property string confirmId

    title: dialog.model.title
    minimumWidth: Math.min(568, (parent ? parent.width : 568) - 48)
    maximumWidth: 568
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: cancel.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Flickable {
        implicitWidth: 520
        implicitHeight: Math.min(content.height, 360)
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {}
        Column {
            id: content
            width: parent.width
            spacing: 6
            Text {
                width: parent.width
                text: dialog.model.message
                wrapMode: Text.Wrap
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                bottomPadding: 6
            }
            Repeater {
                model: dialog.lines
                delegate: TextEdit {
                    required property string modelData
                    width: content.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: "\u2022  " + modelData
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: dialog.confirmId
            text: dialog.confirmLabel
            onClicked: dialog.model.answerWith("confirm")
        }
        AppButton {
            id: cancel
            objectName: dialog.cancelId
            variant: "text"
            text: dialog.cancelLabel
            onClicked: dialog.model.answerWith("cancel")
        }
    }
}
