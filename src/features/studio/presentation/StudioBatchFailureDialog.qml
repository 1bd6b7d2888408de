pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The files of a batch that could not be queued, each with its reason.
AppDialog {
    id: dialog
    objectName: "studio-batch-failures"
    property string queuedText
    property list<string> names
    property list<string> reasons
    maximumWidth: 560
    title: L10n.tr.plural("converter.batchErrors", names.length, {count: names.length})

    function showWith(queued: string, failedNames: list<string>, failedReasons: list<string>) {
        queuedText = queued
        names = failedNames
        reasons = failedReasons
        open()
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: ScrollView {
        implicitWidth: 480
        implicitHeight: Math.min(360, (dialog.parent ? dialog.parent.height : 720) / 2)
        Column {
            width: 480
            spacing: 10
            AppText {
                visible: dialog.queuedText.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.queuedText
                color: Theme.roles.text
            }
            Repeater {
                model: dialog.names.length
                delegate: Column {
                    id: failure
                    required property int index
                    width: 480
                    spacing: 2
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.tone.border
                    }
                    TextEdit {
                        readOnly: true
                        selectByMouse: true
                        width: parent.width
                        wrapMode: TextEdit.Wrap
                        text: dialog.names[failure.index]
                        font.bold: true
                        color: Theme.roles.text
                    }
                    AppText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dialog.reasons[failure.index]
                        color: Theme.roles.textSecondary
                    }
                }
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        AppButton {
            id: close
            focus: true
            text: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
    }
    onOpened: close.forceActiveFocus()
    // qmllint enable deferred-property-id
}
