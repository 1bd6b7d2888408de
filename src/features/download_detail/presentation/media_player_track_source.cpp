/*
 * Reads a player's audio and subtitle tracks out of its properties and reports when they change.
 * Both methods take the general player type and cast it: another kind of player gives no tracks
 * and no connection.
 */
#include "features/download_detail/presentation/panel_track_source.h"

#include "features/player/domain/media_player.h"

namespace korvel {

namespace {

class MediaPlayerTrackSource final : public PanelTrackSource {
public:
    PanelTracks tracks(PipPlayer& player) const override {
        PanelTracks found;
        auto* media = qobject_cast<MediaPlayer*>(&player);
        if (!media || media->disposed())
            return found;
        // A missing or non-numeric count becomes 0, so the loop is skipped.
        const int count = media->property("track-list/count").value_or(QString()).toInt();
        for (int i = 0; i < count; ++i) {
            const auto field = [media, i](const char* name) {
                // The joined name is a temporary that lives until the whole expression ends, so
                // the pointer stays valid for the lookup; i = 1 with "lang" asks for
                // track-list/1/lang.
                return media->property(QByteArray("track-list/" + QByteArray::number(i) + '/' + name).constData())
                    .value_or(QString());
            };
            const QString type = field("type");
            PanelTrack track{field("id"), field("lang"), field("title")};
            if (type == QLatin1String("audio"))
                found.audio << track;
            else if (type == QLatin1String("sub"))
                found.subtitles << track;
        }
        return found;
    }

    QMetaObject::Connection watch(PipPlayer& player, QObject* context, std::function<void()> changed) const override {
        auto* media = qobject_cast<MediaPlayer*>(&player);
        if (!media)
            return {};
        return QObject::connect(media, &MediaPlayer::tracksChanged, context, std::move(changed));
    }
};

} // namespace

std::shared_ptr<const PanelTrackSource> mediaPlayerTrackSource() { return std::make_shared<MediaPlayerTrackSource>(); }

} // namespace korvel
