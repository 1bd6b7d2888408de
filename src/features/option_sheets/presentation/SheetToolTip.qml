import QtQuick
import Korvel.Ui

// A tool tip made the first time it is to show, over `target`: a sheet
// opens without a popup for each tip it may never show.
QtObject {
    id: tip
    required property Item target
    property bool shown
    property string text
    property AppToolTip made: null

    onShownChanged: {
        if (shown && !made)
            made = tipComponent.createObject(target, {
                "text": Qt.binding(() => tip.text),
                "visible": Qt.binding(() => tip.shown)
            });
    }
    readonly property Component tipComponent: Component {
        AppToolTip {}
    }
}
