pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The studio's two modes: the tools with their steps, and the library of
// every job with its count.
Item {
    id: bar
    objectName: "studio-mode-bar"
    required property StudioScreenController studio
    height: 52

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Repeater {
            model: [{mode: "process", key: "studio.mode.process", icon: "tune"},
                    {mode: "library", key: "studio.mode.library", icon: "video_collection"}]
            delegate: AppButton {
                required property var modelData
                objectName: "studio-mode-" + modelData.mode
                variant: bar.studio.mode === modelData.mode ? "filled" : "text"
                iconName: modelData.icon
                text: modelData.mode === "library"
                      ? L10n.tr.text(modelData.key) + "  " + bar.studio.library.totalJobs
                      : L10n.tr.text(modelData.key)
                onClicked: bar.studio.setMode(modelData.mode)
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.tone.border
    }
}
