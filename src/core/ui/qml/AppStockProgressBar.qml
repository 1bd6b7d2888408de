import QtQuick
import QtQuick.Controls

// The style's progress bar, whose moving segment, like the busy indicator's
// spin, draws frames while nothing of it is on screen: it is indeterminate
// only while `busy` and shown (see AppStockBusyIndicator).
ProgressBar {
    property bool busy: false
    property bool shown: true
    indeterminate: busy && shown && visible && opacity > 0
}
