import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// Media type, format and quality of one batch, on a copy of its preset.
CommandBarDialog {
    id: dialog
    required property BatchDownloadOptionsModel model
    property real textScale: 1
    readonly property batchOptionsForm form: model.form

    objectName: "batch-options-dialog"
    minimumWidth: Math.min(448, (parent ? parent.width : 448) - 48)
    maximumWidth: 448
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: Text {
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        text: L10n.tr.text("downloadOptions.title")
        elide: Text.ElideRight
        color: Theme.roles.text
        font.family: Theme.fontFamily
        font.pixelSize: 20 * dialog.textScale
        font.weight: Font.Bold
    }

    contentItem: Flickable {
        implicitWidth: 400
        implicitHeight: fields.height
        contentHeight: fields.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {}
        Column {
            id: fields
            width: parent.width
            spacing: 16
            DirectSelect {
                objectName: "batch-options-type"
                width: parent.width
                label: L10n.tr.text("home.advancedDefaults.contentType")
                select: dialog.form.type
                textScale: dialog.textScale
                onChosen: value => dialog.model.setMediaType(value === "audio")
            }
            DirectSelect {
                objectName: "batch-options-format"
                width: parent.width
                label: L10n.tr.text("home.preset.format")
                select: dialog.form.format
                textScale: dialog.textScale
                onChosen: value => dialog.model.setFormat(value)
            }
            DirectSelect {
                objectName: dialog.form.audioOnly ? "batch-options-audio-quality" : "batch-options-video-quality"
                width: parent.width
                label: L10n.tr.text("home.preset.quality")
                select: dialog.form.quality
                textScale: dialog.textScale
                onChosen: value => dialog.model.setQuality(value)
            }
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "batch-options-apply"
            text: L10n.tr.text("mixedBatch.applyOptions")
            font.pixelSize: 14 * dialog.textScale
            onClicked: dialog.model.apply()
        }
        AppButton {
            objectName: "batch-options-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            font.pixelSize: 14 * dialog.textScale
            onClicked: dialog.model.dismiss()
        }
    }
}
