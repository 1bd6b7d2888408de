import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// A tool that does not take this kind of input: video-only tools on sound,
// or the audio-to-video tool on a video.
StudioPanelCard {
    id: card
    objectName: forAudio ? "studio-not-for-audio" : "studio-not-for-video"
    // True for a video tool given sound, false for the audio tool given a video.
    property bool forAudio: true
    property string toolName

    Row {
        width: parent.width
        spacing: 12
        AppIcon {
            name: card.forAudio ? "movie" : "audiotrack"
            size: 28
            color: Theme.roles.accent
        }
        Column {
            width: parent.width - 40
            spacing: 4
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                text: L10n.tr.named(card.forAudio ? "studio.notForAudio.title" : "studio.notForVideo.title",
                                    {tool: card.toolName})
                weight: Font.DemiBold
                color: Theme.roles.text
            }
            StudioCaption {
                text: L10n.tr.text(card.forAudio ? "studio.notForAudio.body" : "studio.notForVideo.body")
            }
        }
    }
}
