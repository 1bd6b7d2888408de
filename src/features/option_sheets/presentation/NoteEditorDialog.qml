pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// A download's note. The field takes Enter as a line break; Ctrl+Enter
// saves like the Save button. Escape, a click outside and Cancel keep the
// note as it was.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property NoteEditorDialogModel model

    objectName: "note-editor-dialog"
    title: L10n.tr.text("notes.editNote")
    maximumWidth: 448
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
        // The model keeps only what fits; the field follows it once its own
        // edit is over, the cursor after what was kept of the insertion.
        function onChanged() {
            if (field.text !== dialog.model.text) {
                following.cursor = Math.max(0, field.cursorPosition - (field.length - dialog.model.text.length));
                following.restart();
            }
        }
    }

    Timer {
        id: following
        property int cursor
        interval: 0
        onTriggered: field.follow(following.cursor)
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: dialog.opened
        onActivated: dialog.model.save()
    }

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            ScrollView {
                id: scroller
                Layout.fillWidth: true
                // Grows with the text up to three lines, then scrolls.
                Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, 44),
                                                 field.topPadding + field.bottomPadding + 3 * fontMetrics.lineSpacing)
                Layout.maximumHeight: (dialog.parent ? dialog.parent.height : 600) * 0.54
                clip: true

                TextArea {
                    id: field
                    objectName: "note-editor-field"
                    // Not bound: a binding would put the cursor back at the start on every edit.
                    Component.onCompleted: text = dialog.model.text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    placeholderText: L10n.tr.text("notes.noteHint")
                    placeholderTextColor: Theme.highContrast ? Theme.roles.textSecondary : Theme.tone.muted
                    color: Theme.roles.text
                    font: Theme.type.input.font
                    selectionColor: Theme.roles.selectedBackground
                    selectedTextColor: Theme.roles.selectedForeground
                    Accessible.name: L10n.tr.text("notes.editNote")
                    onTextChanged: if (text !== dialog.model.text) dialog.model.text = text
                    function follow(cursor) {
                        if (text !== dialog.model.text)
                            text = dialog.model.text;
                        cursorPosition = Math.min(cursor, length);
                    }
                    background: Rectangle {
                        radius: Theme.radius.input
                        color: Theme.highContrast ? Theme.roles.surface1 : Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
                        border.width: field.activeFocus ? 1.5 : 1
                        border.color: field.activeFocus ? Theme.roles.focus : Theme.tone.border
                    }
                }
            }

            AppIconButton {
                id: clearButton
                objectName: "note-editor-clear"
                Layout.alignment: Qt.AlignTop
                iconName: "close"
                Accessible.name: L10n.tr.text("notes.clearNote")
                AppToolTip {
                    visible: clearButton.hovered
                    text: clearButton.Accessible.name
                }
                onClicked: {
                    dialog.model.clear();
                    field.forceActiveFocus();
                }
            }
        }

        FontMetrics {
            id: fontMetrics
            font: field.font
        }

        AppText {
            objectName: "note-editor-counter"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: dialog.model.length + "/" + dialog.model.maximumLength
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        padding: 24
        topPadding: 8
        spacing: 8
        AppButton {
            objectName: "note-editor-save"
            text: L10n.tr.text("common.save")
            onClicked: dialog.model.save()
        }
        AppButton {
            objectName: "note-editor-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
