import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The card at the top of the home screen: the URL label row, the command
// bar, the automation row and the URL field's error line.
Rectangle {
    id: root
    required property CommandBarHeaderModel model
    property AutomationRowModel automation: null
    readonly property real textScale: model.textScale
    // The busy glow, 0 to 1 and back while the header is busy.
    property real glow
    readonly property color neutralBorder: Theme.dark ? Theme.palette.homeDarkInputBorder : Qt.rgba(0, 0, 0, 0.16)

    implicitHeight: content.implicitHeight + 32
    radius: Theme.radius.card
    color: Theme.roles.surface1
    border.width: 1
    border.color: root.model.urlError.length > 0 ? Theme.withAlpha(Theme.scheme.error, 0.75)
                  : root.model.isBusy ? Theme.withAlpha(Theme.roles.accent, 0.4 + 0.2 * root.glow)
                  : root.neutralBorder

    Binding {
        target: root.model
        property: "language"
        value: L10n.language
    }

    // Runs only while shown: a hidden or transparent header would draw
    // frames for no one.
    SequentialAnimation on glow {
        running: root.model.isBusy && root.visible && root.opacity > 0
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 2000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 2000; easing.type: Easing.InOutQuad }
        onRunningChanged: if (!running) root.glow = 0
    }

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Item {
            id: labelRow
            visible: root.model.showsUrlLabelRow
            width: parent.width
            readonly property bool caption: root.model.showsPreviewCard
            readonly property bool sameLine: width >= 520
            height: sameLine || !caption ? urlLabel.height : urlLabel.height + captionText.height + 2

            Text {
                id: urlLabel
                text: L10n.tr.text("home.urlLabel")
                font.family: Theme.fontFamily
                font.pixelSize: 14 * root.textScale
                font.weight: Font.DemiBold
                color: Theme.roles.text
            }
            Text {
                id: captionText
                visible: labelRow.caption
                x: labelRow.sameLine ? urlLabel.width + 12 : 0
                y: labelRow.sameLine ? 0 : urlLabel.height + 2
                width: labelRow.sameLine ? labelRow.width - urlLabel.width - 12 : labelRow.width
                horizontalAlignment: labelRow.sameLine ? Text.AlignRight : Text.AlignLeft
                text: L10n.tr.text("home.advancedDefaults.clipboardReadVideo")
                font.family: Theme.fontFamily
                font.pixelSize: 12 * root.textScale
                color: Theme.roles.textSecondary
                elide: Text.ElideRight
                wrapMode: labelRow.sameLine ? Text.NoWrap : Text.Wrap
                maximumLineCount: labelRow.sameLine ? 1 : 2
            }
        }

        Item {
            id: bar
            width: parent.width
            height: root.model.stacked ? 3 * root.model.controlHeight + 16 : root.model.controlHeight
            onWidthChanged: root.model.barWidth = width
            Component.onCompleted: root.model.barWidth = width

            readonly property real urlWidth: root.model.stacked ? width
                : width - root.model.ctaWidth - root.model.clipboardWidth - root.model.batchWidth - 3 * root.model.gap

            UrlInput {
                id: urlInput
                model: root.model
                glow: root.glow
                neutralBorder: root.neutralBorder
                width: bar.urlWidth
                height: root.model.controlHeight
            }
            DownloadCta {
                id: cta
                model: root.model
                x: root.model.stacked ? 0 : bar.urlWidth + root.model.gap
                y: root.model.stacked ? urlInput.height + 8 : 0
                width: root.model.stacked ? bar.width : root.model.ctaWidth
                height: root.model.controlHeight
            }
            IconColumnButton {
                id: clipboardButton
                objectName: "home-clipboard-radar"
                iconName: "paste"
                label: L10n.tr.text("home.clipboard")
                tooltip: L10n.tr.text("home.clipboard")
                badgeCount: root.model.pendingHistoryCount
                textScale: root.textScale
                x: root.model.stacked ? 0 : cta.x + cta.width + root.model.gap
                y: root.model.stacked ? cta.y + cta.height + 8 : 0
                width: root.model.stacked ? (bar.width - 8) / 2 : root.model.clipboardWidth
                height: root.model.controlHeight
                onActivated: root.model.toggleHistory()
            }
            IconColumnButton {
                objectName: "home-batch-download"
                iconName: "layers"
                label: L10n.tr.text("home.batchButton")
                tooltip: L10n.tr.text("home.batchButtonTooltip")
                enabled: !root.model.isBusy
                textScale: root.textScale
                x: root.model.stacked ? clipboardButton.width + 8 : clipboardButton.x + clipboardButton.width + root.model.gap
                y: clipboardButton.y
                width: root.model.stacked ? clipboardButton.width : root.model.batchWidth
                height: root.model.controlHeight
                onActivated: root.model.openBatch()
            }
        }

        Loader {
            width: parent.width
            active: root.automation !== null
            visible: active
            sourceComponent: AutomationRow {
                model: root.automation
                urlText: root.model.urlText
                textScale: root.textScale
            }
        }

        Row {
            objectName: "home-url-field-error"
            visible: root.model.urlError.length > 0
            width: parent.width
            spacing: 8
            CommandBarIcon {
                name: "error_outline"
                size: 18 * root.textScale
                color: Theme.scheme.error
            }
            Text {
                width: parent.width - 26 * root.textScale
                text: root.model.urlError
                color: Theme.scheme.error
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 13 * root.textScale
            }
        }
    }
}
