pragma ComponentBehavior: Bound
import QtQuick
import Korvel.OptionSheets
import Korvel.Ui

// The quick download sheet's format choices.
AppMenu {
    id: formats
    required property QuickDownloadSheetModel sheetModel

    Repeater {
        model: formats.sheetModel.formatMenu
        delegate: AppMenuItem {
            required property quickFormatMenuItem modelData
            objectName: modelData.divider ? "" : modelData.key
            visible: !modelData.divider
            height: modelData.divider ? 1 : 48
            text: modelData.divider ? "" : modelData.label
            checkable: !modelData.divider
            checked: modelData.selected
            onTriggered: formats.sheetModel.selectFormat(modelData.value)
        }
    }
}
