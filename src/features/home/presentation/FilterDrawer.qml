pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.DownloadList
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The filter drawer: one row of chips per filter, each row's values that do
// not fit as chips in its "More" menu; the Dunvale brand adds a header.
Rectangle {
    id: drawer
    objectName: "filter_drawer"
    required property HomeManagerModel manager
    // The labels of the chips showing their keyboard focus: chips with the
    // same label show it together.
    property list<string> focusedLabels: []
    // A pick rebuilds the rows: the chip picked from the keyboard hands its
    // focus to its successor.
    property string refocusKey
    signal closeRequested()

    implicitHeight: layout.implicitHeight + 2 * layout.anchors.topMargin
    radius: Theme.radius.card
    color: Theme.dark ? Theme.roles.surface1 : "white"
    border.width: drawer.manager.filterHeader ? 1 : 0
    border.color: Theme.roles.outline

    function noteFocus(label, focused) {
        const others = []
        for (const shown of focusedLabels) {
            if (shown !== label)
                others.push(shown)
        }
        if (focused)
            others.push(label)
        focusedLabels = others
    }

    // One chip: a check while selected, else its icon or site icon.
    component CompactChip: T.Button {
        id: chip
        required property homeFilterChip entry
        readonly property string label: L10n.tr.text(entry.labelKey) + entry.countText
        readonly property bool showsFocus: drawer.focusedLabels.indexOf(label) >= 0
        objectName: "filter_chip_" + entry.labelKey
        text: label
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 38
        leftPadding: 8
        rightPadding: 8
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.checkable: true
        Accessible.checked: entry.selected
        Accessible.name: label
        onVisualFocusChanged: drawer.noteFocus(label, visualFocus)
        onClicked: {
            drawer.refocusKey = activeFocus ? entry.labelKey : ""
            drawer.manager.pickFilterChip(entry.action, entry.value)
        }
        Component.onCompleted: {
            if (drawer.refocusKey === entry.labelKey) {
                drawer.refocusKey = ""
                forceActiveFocus(Qt.TabFocusReason)
            }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: 6
            color: chip.entry.selected ? Theme.roles.selectedBackground : "transparent"
            border.width: chip.showsFocus ? 1.5 : 1
            border.color: chip.showsFocus ? Theme.roles.focus
                        : chip.entry.selected ? Theme.roles.selectedForeground : Theme.tone.border
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Theme.roles.utilityAction
                opacity: chip.down ? 0.12 : chip.hovered ? 0.08 : 0
            }
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        contentItem: Row {
            spacing: 4
            AppIcon {
                visible: chip.entry.selected || (chip.entry.icon !== "" && chip.entry.platform === "")
                name: chip.entry.selected ? "check" : chip.entry.icon
                size: 15
                color: chip.entry.selected ? Theme.roles.selectedForeground : Theme.roles.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            PlatformIcon {
                visible: !chip.entry.selected && chip.entry.platform !== ""
                platform: chip.entry.platform
                dark: Theme.dark
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: chip.label
                font.pixelSize: Theme.type.labelLarge.font.pixelSize
                font.weight: chip.entry.selected ? Font.DemiBold : Font.Normal
                color: chip.entry.selected ? Theme.roles.selectedForeground : Theme.roles.text
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // A row's "More" menu: the values that have no chip.
    component MoreMenu: AppButton {
        id: more
        required property list<homeFilterChip> entries
        objectName: "filter_more"
        variant: "outlined"
        text: L10n.tr.text("common.more")
        implicitHeight: 38
        implicitWidth: Math.max(68, implicitContentWidth + leftPadding + rightPadding)
        cornerRadius: 6
        leftPadding: 8
        rightPadding: 8
        contentItem: Row {
            spacing: 2
            Text {
                text: more.text
                font: Theme.type.labelLarge.font
                color: Theme.roles.text
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                name: "arrow_drop_down"
                size: 17
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        AppToolTip {
            visible: more.hovered
            text: more.text
        }
        onClicked: menu.open()

        AppMenu {
            id: menu
            y: more.height
            Repeater {
                model: more.entries
                delegate: AppMenuItem {
                    id: item
                    required property homeFilterChip modelData
                    objectName: "filter_more_item_" + modelData.labelKey
                    implicitHeight: 48
                    text: L10n.tr.text(modelData.labelKey) + modelData.countText
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            name: item.modelData.selected ? "check" : item.modelData.icon
                            size: 16
                            color: item.modelData.selected ? Theme.roles.focus : Theme.roles.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: item.text
                            font: item.font
                            color: Theme.roles.text
                            elide: Text.ElideRight
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    onTriggered: drawer.manager.pickFilterChip(modelData.action, modelData.value)
                }
            }
        }
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: drawer.manager.filterHeader ? 20 : 12
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: drawer.manager.filterHeader ? 12 : 8
        anchors.bottomMargin: anchors.topMargin
        spacing: 0

        RowLayout {
            objectName: "dunvale-filter-header"
            visible: drawer.manager.filterHeader
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            Layout.bottomMargin: 4
            spacing: 8
            AppIcon {
                name: "filter_list"
                size: 20
            }
            Text {
                Layout.fillWidth: true
                text: L10n.tr.text("downloadFilter.title")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.roles.text
            }
            AppButton {
                objectName: "dunvale-filter-clear"
                variant: "text"
                text: L10n.tr.text("downloadFilter.clearAll")
                enabled: drawer.manager.activeFilterCount > 0
                onClicked: drawer.manager.clearDrawerFilters()
            }
            AppIconButton {
                id: closeButton
                objectName: "dunvale-filter-close"
                Layout.leftMargin: -4
                iconName: "close"
                text: L10n.tr.text("common.close")
                AppToolTip {
                    visible: closeButton.hovered
                    text: closeButton.text
                }
                onClicked: drawer.closeRequested()
            }
        }

        Repeater {
            model: drawer.manager.filterRows
            delegate: ColumnLayout {
                id: filterRow
                required property homeFilterRow modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0

                Rectangle {
                    visible: filterRow.index > 0 && !drawer.manager.filterHeader
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.tone.border
                }
                RowLayout {
                    objectName: "filter_row_" + filterRow.modelData.kind
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    spacing: 12

                    RowLayout {
                        Layout.preferredWidth: 116
                        Layout.maximumWidth: 116
                        spacing: 8
                        AppIcon {
                            name: filterRow.modelData.icon
                            size: 18
                        }
                        Text {
                            Layout.fillWidth: true
                            text: L10n.tr.text(filterRow.modelData.labelKey)
                            font.pixelSize: Theme.type.labelLarge.font.pixelSize
                            font.weight: Font.DemiBold
                            color: Theme.roles.text
                            elide: Text.ElideRight
                        }
                    }
                    Flickable {
                        Layout.fillWidth: true
                        implicitHeight: 38
                        contentWidth: strip.implicitWidth
                        contentHeight: height
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        Row {
                            id: strip
                            spacing: 8
                            Repeater {
                                model: filterRow.modelData.chips
                                delegate: CompactChip {
                                    required property homeFilterChip modelData
                                    entry: modelData
                                }
                            }
                            MoreMenu {
                                visible: filterRow.modelData.menu.length > 0
                                entries: filterRow.modelData.menu
                            }
                        }
                    }
                }
            }
        }
    }
}
