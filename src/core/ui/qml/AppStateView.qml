import QtQuick
import QtQuick.Layouts
import Korvel.Theme

// The loading, empty or error state of a panel. Below 260 px of height it
// uses the compact sizes, and in a bounded panel it scrolls when its actions
// do not fit. Actions are items the caller places in `primaryAction` and
// `secondaryAction`; the secondary one shows only beside a primary one.
Item {
    id: view
    enum Type { Loading, Empty, Error }
    property int type: AppStateView.Type.Empty
    property string iconName: type === AppStateView.Type.Error ? "error_outline" : "inbox"
    property string title
    property string message
    property Item primaryAction: null
    property Item secondaryAction: null
    // A view placed in an unbounded column sets this and takes its content height.
    property bool bounded: true
    readonly property bool compact: bounded && height < 260
    readonly property real indicatorSize: compact ? 36 : 48

    // The actions live in the centred row; a secondary one only beside a primary one.
    function placeActions() {
        if (primaryAction)
            primaryAction.parent = actions;
        if (secondaryAction) {
            secondaryAction.parent = primaryAction ? actions : null;
            secondaryAction.visible = primaryAction !== null;
        }
    }
    onPrimaryActionChanged: placeActions()
    onSecondaryActionChanged: placeActions()
    Component.onCompleted: placeActions()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 2 * (compact ? 16 : 32)

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Item {
            id: body
            objectName: "app-state-view-semantics"
            width: parent.width
            height: Math.max(view.height, implicitHeight)
            implicitHeight: column.implicitHeight + 2 * (view.compact ? 16 : 32)
            Accessible.role: view.type === AppStateView.Type.Empty ? Accessible.Pane : Accessible.AlertMessage
            Accessible.name: view.title

            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 2 * (view.compact ? 16 : 32))
                spacing: 0

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: view.indicatorSize
                    implicitHeight: view.indicatorSize
                    AppBusyIndicator {
                        visible: view.type === AppStateView.Type.Loading
                        anchors.fill: parent
                        anchors.margins: 4
                        strokeWidth: 2.5
                    }
                    AppIcon {
                        visible: view.type !== AppStateView.Type.Loading
                        anchors.centerIn: parent
                        name: view.iconName
                        size: view.indicatorSize
                        color: view.type === AppStateView.Type.Error ? Theme.roles.danger : Theme.roles.textMuted
                    }
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: view.compact ? 8 : 16
                    text: view.title
                    textStyle: Theme.type.titleMedium
                    horizontalAlignment: Text.AlignHCenter
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: view.message.trim().length > 0
                    text: view.message
                    color: Theme.roles.textSecondary
                    lineHeight: 1.3
                    horizontalAlignment: Text.AlignHCenter
                }
                Flow {
                    id: actions
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: view.compact ? 16 : 24
                    Layout.maximumWidth: column.width
                    visible: view.primaryAction !== null
                    spacing: 8
                }
            }
        }
    }
}
