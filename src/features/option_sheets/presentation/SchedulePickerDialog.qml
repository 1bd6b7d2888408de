pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// When a download starts and whether it repeats. A start that is not after
// now shows a warning and cannot be confirmed; the clock is read again
// every second while the dialog is open.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property SchedulePickerDialogModel model

    objectName: "schedule-picker-dialog"
    title: L10n.tr.text("schedule.title")
    minimumWidth: 340
    maximumWidth: 388
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    // "yyyy-MM-dd" of a calendar day, its month counted from 0 and allowed past 11.
    function dayKey(year, month, day) {
        const y = year + Math.floor(month / 12);
        const m = month % 12 + 1;
        return String(y) + "-" + String(m).padStart(2, "0") + "-" + String(day).padStart(2, "0");
    }

    Timer {
        interval: 1000
        repeat: true
        running: dialog.opened
        onTriggered: dialog.model.refresh()
    }

    component PickerRow: T.ItemDelegate {
        id: row
        property string iconName
        implicitHeight: 44
        leftPadding: 8
        rightPadding: 8
        Accessible.name: row.text
        contentItem: RowLayout {
            spacing: 12
            AppIcon {
                name: row.iconName
            }
            AppText {
                Layout.fillWidth: true
                text: row.text
            }
            AppIcon {
                name: row.mirrored ? "chevron_left" : "chevron_right"
            }
        }
        background: Rectangle {
            radius: Theme.radius.button
            color: row.hovered || row.visualFocus ? Theme.roles.surface2 : "transparent"
            border.width: row.visualFocus ? 2 : 0
            border.color: Theme.roles.focus
        }
    }

    // Turned by dragging or, once in focus, by the arrow keys.
    component Wheel: Tumbler {
        id: wheel
        property list<string> labels: []
        implicitWidth: 56
        implicitHeight: 160
        visibleItemCount: 5
        activeFocusOnTab: true
        model: labels
        background: Rectangle {
            radius: Theme.radius.button
            color: "transparent"
            border.width: wheel.activeFocus ? 2 : 0
            border.color: Theme.roles.focus
        }
        delegate: Text {
            required property string modelData
            required property int index
            text: modelData
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.roles.text
            font: Theme.type.titleMedium.font
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
        }
    }

    component RoundChip: T.Button {
        id: chip
        property bool selected
        implicitHeight: 30
        implicitWidth: Math.max(30, implicitContentWidth + leftPadding + rightPadding)
        leftPadding: 12
        rightPadding: 12
        Accessible.name: chip.text
        contentItem: Text {
            text: chip.text
            font: Theme.withWeight(Theme.type.labelMedium.font, chip.selected ? Font.DemiBold : Font.Normal)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: chip.selected ? Theme.roles.onAccent : Theme.roles.text
        }
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? Theme.roles.accent : "transparent"
            border.width: chip.selected && !chip.visualFocus ? 0 : 1
            border.color: chip.visualFocus ? Theme.roles.focus : Theme.tone.border
            Behavior on color { ColorAnimation { duration: Theme.animationsDisabled ? 0 : 150 } }
        }
    }

    contentItem: ColumnLayout {
        spacing: 8

        PickerRow {
            objectName: "schedule-date"
            Layout.fillWidth: true
            iconName: "calendar_today"
            text: dialog.model.dateText
            onClicked: datePopup.open()
        }

        PickerRow {
            objectName: "schedule-time"
            Layout.fillWidth: true
            iconName: "schedule"
            text: dialog.model.timeText
            onClicked: timePopup.open()
        }

        AppText {
            objectName: "schedule-past"
            Layout.fillWidth: true
            visible: dialog.model.inPast
            text: L10n.tr.text("schedule.pastWarning")
            color: Theme.roles.danger
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.tone.border
        }

        AppText {
            text: L10n.tr.text("rightPanel.playlistTab.repeat")
            textStyle: Theme.type.titleSmall
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["schedule.recurrenceNone", "schedule.recurrenceDaily", "schedule.recurrenceWeekdays",
                        "schedule.recurrenceWeekends", "schedule.recurrenceCustom"]
                delegate: RoundChip {
                    required property string modelData
                    required property int index
                    objectName: "schedule-repeat-" + index
                    text: L10n.tr.text(modelData)
                    selected: dialog.model.recurrence === index
                    onClicked: dialog.model.chooseRecurrence(index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: dialog.model.recurrence === 4
            Repeater {
                model: dialog.model.dayLabels
                delegate: Item {
                    id: daySlot
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    implicitHeight: 30
                    RoundChip {
                        objectName: "schedule-day-" + (daySlot.index + 1)
                        anchors.centerIn: parent
                        width: 30
                        leftPadding: 0
                        rightPadding: 0
                        text: daySlot.modelData
                        selected: (dialog.model.dayMask & (1 << (daySlot.index + 1))) !== 0
                        onClicked: dialog.model.toggleDay(daySlot.index + 1)
                    }
                }
            }
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        padding: 24
        topPadding: 8
        spacing: 8
        AppButton {
            objectName: "schedule-confirm"
            text: L10n.tr.text("schedule.action")
            enabled: !dialog.model.inPast
            onClicked: dialog.model.confirm()
        }
        AppButton {
            objectName: "schedule-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }

    T.Popup {
        id: datePopup
        objectName: "schedule-date-popup"
        parent: T.Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        modal: true
        padding: 16
        // The templates leave the implicit size to the style.
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        property date shown: dialog.model.selected
        onAboutToShow: shown = dialog.model.selected
        PopupMirroring {
            popup: datePopup
        }
        background: Rectangle {
            radius: Theme.radius.dialog
            color: Theme.roles.surface1
            border.width: 1
            border.color: Theme.tone.border
        }
        contentItem: ColumnLayout {
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                AppIconButton {
                    objectName: "schedule-previous-month"
                    iconName: "chevron_left"
                    Accessible.name: L10n.tr.text("schedule.previousMonth")
                    enabled: dialog.dayKey(grid.year, grid.month, 1) > dialog.model.firstDay
                    onClicked: datePopup.shown = new Date(datePopup.shown.getFullYear(), datePopup.shown.getMonth() - 1, 1)
                }
                AppText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().standaloneMonthName(grid.month) + " " + grid.year
                    textStyle: Theme.type.titleSmall
                }
                AppIconButton {
                    objectName: "schedule-next-month"
                    iconName: "chevron_right"
                    Accessible.name: L10n.tr.text("schedule.nextMonth")
                    enabled: dialog.dayKey(grid.year, grid.month + 1, 1) <= dialog.model.lastDay
                    onClicked: datePopup.shown = new Date(datePopup.shown.getFullYear(), datePopup.shown.getMonth() + 1, 1)
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Text {
                    required property string narrowName
                    text: narrowName
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.roles.textMuted
                    font: Theme.type.bodySmall.font
                }
            }
            MonthGrid {
                id: grid
                objectName: "schedule-month"
                Layout.fillWidth: true
                month: datePopup.shown.getMonth()
                year: datePopup.shown.getFullYear()
                delegate: T.AbstractButton {
                    id: day
                    // The grid's own per-day object (day, month, year, date, today), which has no QML type.
                    required property var model
                    readonly property string key: dialog.dayKey(day.model.year, day.model.month, day.model.day)
                    readonly property bool pickable: day.model.month === grid.month
                                                     && key >= dialog.model.firstDay && key <= dialog.model.lastDay
                    readonly property bool chosen: day.model.year === dialog.model.selected.getFullYear()
                                                   && day.model.month === dialog.model.selected.getMonth()
                                                   && day.model.day === dialog.model.selected.getDate()
                    objectName: "schedule-day-cell-" + day.model.day + (day.model.month === grid.month ? "" : "-other")
                    implicitWidth: 36
                    implicitHeight: 36
                    enabled: pickable
                    opacity: pickable ? 1 : 0.35
                    contentItem: Text {
                        text: day.model.day
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: day.chosen ? Theme.roles.selectedForeground : Theme.roles.text
                        font: Theme.type.bodyMedium.font
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: day.chosen ? Theme.roles.selectedBackground
                               : day.hovered ? Theme.roles.surface2 : "transparent"
                    }
                    onClicked: {
                        dialog.model.pickDay(day.model.year, day.model.month + 1, day.model.day);
                        datePopup.close();
                    }
                }
            }
        }
    }

    T.Popup {
        id: timePopup
        objectName: "schedule-time-popup"
        parent: T.Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
        modal: true
        padding: 16
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        readonly property bool twelve: dialog.model.twelveHour
        // The keyboard reaches the wheels: the hours take the focus, Tab
        // goes on, Enter takes the time.
        focus: true
        onOpened: hours.forceActiveFocus()
        function done() {
            const hour = twelve ? (hours.currentIndex + 1) % 12 + 12 * half.currentIndex : hours.currentIndex;
            dialog.model.pickTime(hour, minutes.currentIndex);
            timePopup.close();
        }
        PopupMirroring {
            popup: timePopup
        }
        onAboutToShow: {
            const hour = dialog.model.selected.getHours();
            hours.currentIndex = twelve ? (hour % 12 === 0 ? 11 : hour % 12 - 1) : hour;
            minutes.currentIndex = dialog.model.selected.getMinutes();
            half.currentIndex = hour >= 12 ? 1 : 0;
        }
        background: Rectangle {
            radius: Theme.radius.dialog
            color: Theme.roles.surface1
            border.width: 1
            border.color: Theme.tone.border
        }
        contentItem: ColumnLayout {
            spacing: 12
            Keys.onReturnPressed: timePopup.done()
            Keys.onEnterPressed: timePopup.done()
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                LayoutMirroring.enabled: false
                Wheel {
                    id: hours
                    objectName: "schedule-hours"
                    labels: Array.from({length: timePopup.twelve ? 12 : 24},
                                       (_, i) => timePopup.twelve ? String(i + 1) : String(i).padStart(2, "0"))
                }
                Wheel {
                    id: minutes
                    objectName: "schedule-minutes"
                    labels: Array.from({length: 60}, (_, i) => String(i).padStart(2, "0"))
                }
                Wheel {
                    id: half
                    objectName: "schedule-half"
                    visible: timePopup.twelve
                    labels: [Qt.locale().amText, Qt.locale().pmText]
                }
            }
            AppButton {
                objectName: "schedule-time-done"
                Layout.alignment: Qt.AlignRight
                text: L10n.tr.text("common.ok")
                onClicked: timePopup.done()
            }
        }
    }
}
