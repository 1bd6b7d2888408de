import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The mixed batch import: links and sources pasted together, analysed into
// one draft, picked from, organised and started as one batch. Every way of
// closing goes through the model, which asks before dropping edits.
CommandBarDialog {
    id: dialog
    required property MixedBatchImportDialogModel model
    property real textScale: 1
    readonly property real windowWidth: parent ? parent.width : 1040
    readonly property real windowHeight: parent ? parent.height : 900
    function px(size) {
        return Math.round(size * dialog.textScale);
    }

    objectName: "mixed-batch-dialog"
    minimumWidth: Math.min(1040, windowWidth - 56)
    maximumWidth: minimumWidth
    width: minimumWidth
    height: Math.min(900, windowHeight - 48)
    padding: 0
    topPadding: 0
    closePolicy: T.Popup.NoAutoClose
    onOpened: body.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    background: Rectangle {
        radius: 8
        color: Theme.roles.surface1
        border.width: Theme.highContrast ? 1 : 0
        border.color: Theme.roles.outline
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    // A press on the barrier is a close request; while a picker or question
    // shows above the dialog, that press belongs to it.
    Connections {
        target: dialog.opened ? dialog.T.Overlay.overlay : null
        function onPressed() {
            if (!dialog.model.questionOpen)
                dialog.model.requestClose();
        }
    }

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: Item {
        implicitHeight: 60
        Text {
            x: 24
            width: parent.width - x - 64
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("mixedBatch.title")
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: dialog.px(20)
            font.weight: Font.Bold
        }
        AppIconButton {
            id: closeButton
            objectName: "mixed-batch-close"
            x: parent.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 18
            Accessible.name: L10n.tr.text("common.close")
            AppToolTip { visible: closeButton.hovered; text: L10n.tr.text("common.close") }
            onClicked: dialog.model.requestClose()
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.tone.border }
    }

    contentItem: Item {
        id: body
        focus: true
        clip: true
        Keys.onEscapePressed: dialog.model.requestClose()

        Column {
            objectName: "mixed-batch-bootstrap-failure"
            visible: dialog.model.bootstrapFailed
            anchors.centerIn: parent
            spacing: 12
            CommandBarIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error"; size: 32; color: Theme.scheme.error }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.tr.text("mixedBatch.analysisUnavailable")
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: dialog.px(15)
            }
            AppButton {
                objectName: "mixed-batch-bootstrap-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: "outlined"
                iconName: "refresh"
                text: L10n.tr.text("common.retry")
                onClicked: dialog.model.retryInitialize()
            }
        }

        Item {
            id: content
            visible: !dialog.model.bootstrapFailed
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 16
            readonly property bool narrowInput: width < 650

            MixedBatchLinkInput {
                id: input
                width: parent.width
                model: dialog.model
                narrow: content.narrowInput
                textScale: dialog.textScale
            }

            Item {
                id: status
                anchors.top: input.bottom
                width: parent.width
                height: 28
                Row {
                    objectName: "mixed-batch-probe-status"
                    visible: dialog.model.busy
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Accessible.role: Accessible.StaticText
                    Accessible.name: fetching.text
                    AppBusyIndicator { width: 16; height: 16; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: fetching
                        text: L10n.tr.text("home.extractionFetching")
                        color: Theme.roles.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: dialog.px(13)
                    }
                }
            }

            MixedBatchOptionsPanel {
                id: options
                anchors.top: status.bottom
                width: parent.width
                model: dialog.model
                textScale: dialog.textScale
            }

            Text {
                id: heading
                anchors.top: options.bottom
                anchors.topMargin: 16
                text: L10n.tr.text("mixedBatch.linksAndSources")
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: dialog.px(15)
                font.weight: Font.DemiBold
            }

            MixedBatchEntryList {
                anchors.top: heading.bottom
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: parent.width
                model: dialog.model
                textScale: dialog.textScale
            }
        }
    }

    footer: Item {
        implicitHeight: 72
        Rectangle { width: parent.width; height: 1; color: Theme.tone.border }
        Text {
            objectName: "mixed-batch-footer-summary"
            x: 24
            width: parent.width - x - startButton.width - cancelButton.width - 48
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.model.footerSummary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: dialog.px(13)
        }
        AppButton {
            id: cancelButton
            objectName: "mixed-batch-cancel"
            x: startButton.x - width - 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(136, implicitWidth)
            variant: "outlined"
            enabled: !dialog.model.starting
            text: L10n.tr.text("common.cancel")
            font.pixelSize: dialog.px(14)
            onClicked: dialog.model.requestClose()
        }
        AppButton {
            id: startButton
            objectName: "mixed-batch-start"
            x: parent.width - width - 24
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(164, implicitWidth)
            enabled: dialog.model.startEnabled
            text: dialog.model.starting ? "" : L10n.tr.text("mixedBatch.startBatch")
            font.pixelSize: dialog.px(14)
            onClicked: dialog.model.startBatch()
            AppBusyIndicator {
                visible: dialog.model.starting
                anchors.centerIn: parent
                width: 18
                height: 18
                color: Theme.roles.onAccent
            }
            AppToolTip {
                visible: startHover.hovered && text.length > 0
                text: dialog.model.startTooltip
            }
            HoverHandler { id: startHover }
        }
    }
}
