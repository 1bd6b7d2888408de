import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The link field with its error line, and Add links beside it or, in a
// narrow dialog, under it.
Item {
    id: root
    required property MixedBatchImportDialogModel model
    property bool narrow: false
    property real textScale: 1
    readonly property real lineHeight: Math.round(20 * textScale)

    implicitHeight: column.height

    Column {
        id: column
        width: parent.width
        spacing: 8

        Item {
            width: parent.width
            height: fieldColumn.height

            Column {
                id: fieldColumn
                width: root.narrow ? parent.width : parent.width - addButton.width - 12
                spacing: 4

                Rectangle {
                    id: frame
                    width: parent.width
                    height: Math.min(6, Math.max(4, field.lineCount)) * root.lineHeight + 20
                    radius: Theme.radius.input
                    color: Theme.tone.surfaceLowest
                    border.width: field.activeFocus ? 2 : 1
                    border.color: root.model.inputMessage.length > 0 ? Theme.scheme.error
                                                                    : field.activeFocus ? Theme.roles.focus : Theme.tone.border

                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        anchors.margins: 10
                        contentHeight: field.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        T.ScrollBar.vertical: AppScrollBar {}

                        T.TextArea {
                            id: field
                            objectName: "mixed-batch-input"
                            width: scroller.width
                            text: root.model.text
                            wrapMode: TextEdit.WrapAnywhere
                            color: Theme.roles.text
                            selectionColor: Theme.roles.accent
                            selectedTextColor: Theme.roles.onAccent
                            font.family: Theme.fontFamily
                            font.pixelSize: Math.round(14 * root.textScale)
                            placeholderText: L10n.tr.text("mixedBatch.pasteLinksHint")
                            placeholderTextColor: Theme.roles.textMuted
                            Accessible.name: placeholderText
                            onTextChanged: if (text !== root.model.text) root.model.text = text
                            Text {
                                visible: field.length === 0 && field.preeditText.length === 0
                                width: parent.width
                                text: field.placeholderText
                                elide: Text.ElideRight
                                color: field.placeholderTextColor
                                font: field.font
                            }
                        }
                    }
                }
                Text {
                    objectName: "mixed-batch-input-message"
                    visible: text.length > 0
                    width: parent.width
                    text: root.model.inputMessage
                    wrapMode: Text.Wrap
                    color: Theme.scheme.error
                    font.family: Theme.fontFamily
                    font.pixelSize: Math.round(12 * root.textScale)
                }
            }

            AppButton {
                id: addButton
                objectName: "mixed-batch-add-links"
                visible: !root.narrow
                x: parent.width - width
                width: Math.max(126, implicitWidth)
                height: 44
                variant: "outlined"
                enabled: !root.model.initialising && !root.model.busy
                text: L10n.tr.text("mixedBatch.addLinks")
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.addLinks()
            }
        }

        AppButton {
            objectName: "mixed-batch-add-links"
            visible: root.narrow
            width: parent.width
            height: 44
            variant: "outlined"
            enabled: !root.model.initialising && !root.model.busy
            text: L10n.tr.text("mixedBatch.addLinks")
            font.pixelSize: Math.round(14 * root.textScale)
            onClicked: root.model.addLinks()
        }
    }
}
