import QtQuick
import Korvel.Theme
import Korvel.Shell

// Hosts the detail of the selected download or execution at the right edge.
Rectangle {
    id: panel
    objectName: "download_right_panel_surface"
    required property RightPanelNotifier notifier
    property bool panelVisible: true
    // The detail views; placeholders until the detail panel exists.
    property Component downloadDetail: placeholderDetail
    property Component executionDetail: placeholderDetail
    // The linter has no type for a 64-bit id (qint64), which QML reads as a number.
    readonly property bool showsDownload: notifier.detail && notifier.downloadId !== 0 // qmllint disable type
    readonly property bool showsExecution: !showsDownload && notifier.executionViewable
    readonly property string subjectKey: showsDownload ? "item_" + notifier.downloadId // qmllint disable type
                                       : showsExecution ? "execution_" + notifier.executionId : ""

    color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
    visible: panelVisible

    Rectangle {
        visible: panel.subjectKey.length > 0
        width: 1
        height: parent.height
        color: Theme.roles.border
    }

    // Keyed by the subject: another subject replaces the view (and its
    // player); the same subject keeps it.
    // The Loader and the placeholder reach the panel by id: the linter cannot
    // follow an id into a component, and binding the file's components
    // (ComponentBehavior: Bound) keeps Loader from creating them under Qt 6.4.
    // qmllint disable unqualified
    Item {
        id: detailHost
        anchors.fill: parent
        anchors.leftMargin: 1
        Repeater {
            model: panel.subjectKey.length > 0 ? [panel.subjectKey] : []
            delegate: Loader {
                required property string modelData
                objectName: modelData
                width: detailHost.width
                height: detailHost.height
                sourceComponent: panel.showsDownload ? panel.downloadDetail : panel.executionDetail
                NumberAnimation on opacity {
                    from: 0
                    to: 1
                    duration: 80
                }
            }
        }
    }

    Component {
        id: placeholderDetail
        Item {
            Text {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 20
                text: panel.showsDownload ? panel.notifier.downloadTitle : panel.notifier.executionTitle
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.roles.text
            }
        }
    }
    // qmllint enable unqualified
}
