import QtQuick
import QtQuick.Layouts
import Korvel.Home
import Korvel.Theme

// The home screen: the header with the URL field above the download manager.
// The header and the list are stand-ins until their own modules land; they
// take the same options.
Rectangle {
    id: home
    objectName: "home_screen"
    required property HomeManagerModel manager
    property AnnouncementBannerModel announcements: null
    property alias filterDrawerOpen: managerView.filterDrawerOpen

    color: Theme.roles.background

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        StandInCommandBar {
            Layout.fillWidth: true
        }

        Loader {
            Layout.fillWidth: true
            active: home.announcements !== null
            visible: active && home.announcements.visible
            sourceComponent: AnnouncementBanner {
                model: home.announcements
            }
        }

        DownloadManager {
            id: managerView
            manager: home.manager
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
