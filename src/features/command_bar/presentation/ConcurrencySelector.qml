import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The number of downloads that run in parallel, on a track coloured from
// safe to high risk.
Column {
    id: root
    required property BatchImportDialogModel model
    readonly property concurrencyRiskColors colors: model.riskColors(Theme.tone.success, Theme.tone.warning, Theme.scheme.error,
                                                   model.concurrency)
    readonly property bool rtl: LayoutMirroring.enabled

    objectName: "batch-concurrency-section"
    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: L10n.tr.named("homeBatchConcurrency.semantics", { count: root.model.concurrency })

    Row {
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("settings.concurrentDownloads")
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Rectangle {
            objectName: "batch-concurrency-value"
            anchors.verticalCenter: parent.verticalCenter
            width: valueText.implicitWidth + 14
            height: 22
            radius: 11
            color: Theme.withAlpha(root.colors.thumb, 0.16)
            Text {
                id: valueText
                anchors.centerIn: parent
                text: root.model.concurrency
                color: root.colors.thumb
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
            }
        }
    }

    T.Slider {
        id: slider
        objectName: "batch-concurrency-slider"
        width: parent.width
        height: 32
        from: 1
        to: 9
        stepSize: 1
        snapMode: T.Slider.SnapAlways
        value: root.model.concurrency
        leftPadding: 16
        rightPadding: 16
        onMoved: root.model.setConcurrency(Math.round(value))

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - 1.5
            width: slider.availableWidth
            height: 3
            Rectangle {
                anchors.fill: parent
                radius: 1.5
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: root.colors.stops[root.rtl ? 3 : 0] }
                    GradientStop { position: root.rtl ? 0.375 : 0.25; color: root.colors.stops[root.rtl ? 2 : 1] }
                    GradientStop { position: root.rtl ? 0.75 : 0.625; color: root.colors.stops[root.rtl ? 1 : 2] }
                    GradientStop { position: 1.0; color: root.colors.stops[root.rtl ? 0 : 3] }
                }
            }
            Repeater {
                model: 9
                delegate: Rectangle {
                    required property int index
                    readonly property real position: index / 8
                    x: (root.rtl ? 1 - position : position) * parent.width - 3.2
                    y: parent.height / 2 - 3.2
                    width: 6.4
                    height: 6.4
                    radius: 3.2
                    color: root.colors.dots[index]
                }
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * slider.availableWidth - 8
            y: slider.topPadding + slider.availableHeight / 2 - 8
            width: 16
            height: 16
            radius: 8
            color: root.colors.thumb
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 32
                radius: 16
                z: -1
                visible: slider.hovered || slider.pressed || (slider.activeFocus && FocusVisible.value)
                color: Theme.withAlpha(root.colors.thumb, 0.16)
            }
        }
    }

    Item {
        id: milestones
        objectName: "batch-concurrency-milestones"
        width: parent.width
        height: 38
        Repeater {
            model: root.model.milestones
            delegate: Item {
                id: milestone
                required property concurrencyMilestone modelData
                required property int index
                readonly property real position: root.rtl ? 1 - modelData.progress : modelData.progress
                readonly property real mark: (milestones.width - 32) * position + 16
                readonly property color tone: root.colors.stops[index]
                Text {
                    objectName: "batch-concurrency-milestone-value-" + milestone.modelData.value
                    x: milestone.mark - width / 2
                    text: milestone.modelData.value
                    color: milestone.tone
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "batch-concurrency-milestone-label-" + milestone.modelData.value
                    x: milestone.mark + milestone.modelData.shift * width
                    y: 19
                    text: milestone.modelData.label
                    color: milestone.tone
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
    }

    Row {
        objectName: "batch-concurrency-warning"
        width: parent.width
        spacing: 6
        CommandBarIcon {
            name: "warning"
            size: 17
            color: Theme.tone.warning
        }
        Text {
            width: parent.width - 23
            text: L10n.tr.text("homeBatchConcurrency.warning")
            wrapMode: Text.Wrap
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
