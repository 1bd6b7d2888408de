import QtQuick
import Korvel.Theme
import Korvel.Ui

// A song's artwork, or a badge when it has none: an equaliser while it
// plays, a note otherwise.
Item {
    id: artwork
    property string thumbnail
    property string fallbackThumbnail
    property bool playing: false

    // The badge reaches the artwork by id: the linter cannot follow an id into a component.
    // qmllint disable unqualified
    Component {
        id: badge
        Item {
            Rectangle {
                anchors.centerIn: parent
                width: 82
                height: 82
                radius: Theme.radius.card
                color: Theme.withAlpha(Theme.roles.text, 0.06)
                AppIcon {
                    anchors.centerIn: parent
                    name: artwork.playing ? "equalizer" : "music_note"
                    size: 40
                }
            }
        }
    }
    // qmllint enable unqualified
    AppCachedImage {
        anchors.fill: parent
        visible: artwork.thumbnail.length > 0
        url: artwork.thumbnail
        fallbackUrl: artwork.fallbackThumbnail
        errorView: badge
    }
    Loader {
        anchors.fill: parent
        active: artwork.thumbnail.length === 0
        sourceComponent: badge
    }
}
