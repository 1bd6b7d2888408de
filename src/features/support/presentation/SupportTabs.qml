import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The problems and help tabs: a segmented control, or a bar whose selected
// tab is underlined. The problems tab counts the failure groups.
Item {
    id: tabs
    property bool problems: false
    property int groupCount: 0
    property bool underlined: false
    signal chosen(bool problems)

    // The delegates below read the bar by id.
    // qmllint disable unqualified
    objectName: "support-tabs"
    implicitWidth: tabs.underlined ? bar.implicitWidth : segmented.implicitWidth
    implicitHeight: tabs.underlined ? 48 : 32

    Rectangle {
        id: segmented
        visible: !tabs.underlined
        implicitWidth: segmentRow.implicitWidth + 4
        height: 32
        radius: Theme.radius.button
        color: "transparent"
        border.width: 1
        border.color: Theme.roles.border
        Row {
            id: segmentRow
            anchors.centerIn: parent
            Repeater {
                model: segmented.visible ? [true, false] : []
                delegate: AppButton {
                    id: segment
                    required property bool modelData
                    readonly property bool selected: tabs.problems === segment.modelData
                    objectName: segment.modelData ? "support-tab-problems" : "support-tab-help"
                    height: 28
                    variant: segment.selected ? "filled" : "text"
                    text: tabs.label(segment.modelData)
                    Accessible.role: Accessible.Button
                    Accessible.checkable: true
                    Accessible.checked: segment.selected
                    onClicked: tabs.chosen(segment.modelData)
                }
            }
        }
    }

    Item {
        id: bar
        visible: tabs.underlined
        implicitWidth: underlineRow.implicitWidth
        width: tabs.width
        height: 48
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.tone.border
        }
        Row {
            id: underlineRow
            height: parent.height
            spacing: 24
            Repeater {
                model: bar.visible ? [true, false] : []
                delegate: Item {
                    id: tab
                    required property bool modelData
                    readonly property bool selected: tabs.problems === tab.modelData
                    signal clicked()
                    objectName: tab.modelData ? "support-tab-problems" : "support-tab-help"
                    onClicked: tabs.chosen(tab.modelData)
                    implicitWidth: tabText.implicitWidth
                    height: parent.height
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: tabText.text
                    Accessible.checkable: true
                    Accessible.checked: tab.selected
                    Keys.onReturnPressed: tab.clicked()
                    Keys.onSpacePressed: tab.clicked()
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: tab.clicked()
                    }
                    AppText {
                        id: tabText
                        anchors.verticalCenter: parent.verticalCenter
                        text: tabs.label(tab.modelData)
                        textStyle: Theme.type.bodySmall
                        weight: tab.selected ? Font.DemiBold : Font.Normal
                        color: tab.selected ? Theme.roles.text : Theme.roles.textSecondary
                        Behavior on color { ColorAnimation { duration: 140 } }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 2
                        color: tab.selected ? Theme.roles.accent : "transparent"
                        Behavior on color { ColorAnimation { duration: 140 } }
                    }
                    FocusRingFrame {
                        outset: 2
                        shown: tab.activeFocus
                    }
                }
            }
        }
    }

    function label(problemsTab) {
        if (!problemsTab)
            return L10n.tr.text("support.tabHelp")
        const base = L10n.tr.text("support.tabProblems")
        return tabs.groupCount > 0 ? base + "  " + tabs.groupCount : base
    }
}
