import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// A site's 16 px mark: its favicon when it has one, else the platform's
// glyph, which also stands in while the favicon loads or when it fails.
Item {
    id: mark
    property string favicon
    property string platform
    implicitWidth: 16
    implicitHeight: 16

    PlatformIcon {
        anchors.fill: parent
        visible: mark.favicon.length === 0 || image.failed
        platform: mark.platform
        dark: Theme.dark
    }
    AppCachedImage {
        id: image
        anchors.fill: parent
        visible: mark.favicon.length > 0 && !failed
        url: mark.favicon
        // Another address is another site: its mark never shows the last one's.
        identity: mark.favicon
        fillMode: Image.PreserveAspectFit
        borderRadius: 3
    }
}
