pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Studio

// The input's preview in a tool's panel: a new input makes a new preview,
// with a player of its own, and the old one goes with its player.
Item {
    id: root
    required property StudioScreenController studio
    property bool isVideo: !studio.audioOnly
    // Previews of the same input in two places keep apart by a prefix.
    property string keyPrefix: ""
    property int seekToken: 0
    property real seekMs: 0
    // The buttons that hand the playhead to the tool.
    property bool offersStart: false
    property bool offersEnd: false
    signal positionReported(real ms)
    signal setStart(real ms)
    signal setEnd(real ms)
    readonly property string key: studio.inputPath.length > 0 ? keyPrefix + studio.inputPath : ""
    width: parent ? parent.width : 0
    implicitHeight: shown.count > 0 && shown.itemAt(0) ? shown.itemAt(0).implicitHeight : 0

    Repeater {
        id: shown
        model: root.key.length > 0 ? [root.key] : []
        delegate: StudioMediaPreview {
            width: root.width
            source: root.studio.previews
            path: root.studio.inputPath
            isVideo: root.isVideo
            seekToken: root.seekToken
            seekMs: root.seekMs
            offersStart: root.offersStart
            offersEnd: root.offersEnd
            onPositionReported: (ms) => root.positionReported(ms)
            onSetStart: (ms) => root.setStart(ms)
            onSetEnd: (ms) => root.setEnd(ms)
        }
    }
}
