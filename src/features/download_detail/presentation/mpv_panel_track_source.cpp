/*
 * Lists the audio and subtitle tracks of an mpv player and tells a listener when that list
 * changes. A player of another type, or for the listing a disposed one, yields an empty result
 * instead of an error.
 */
#include "features/download_detail/presentation/panel_track_source.h"

#include "features/player/data/mpv_player.h"

namespace korvel {

namespace {

class MpvPanelTrackSource final : public PanelTrackSource {
public:
    PanelTracks tracks(PipPlayer& player) const override {
        PanelTracks found;
        auto* mpv = qobject_cast<MpvPlayer*>(&player);
        if (!mpv || mpv->disposed())
            return found;
        const int count = mpv->property("track-list/count").value_or(QString()).toInt();
        for (int i = 0; i < count; ++i) {
            const auto field = [mpv, i](const char* name) {
                return mpv->property(QByteArray("track-list/" + QByteArray::number(i) + '/' + name).constData())
                    .value_or(QString());
            };
            const QString type = field("type");
            PanelTrack track{field("id"), field("lang"), field("title")};
            // Tracks of other types, such as video, go into neither list; both lists keep the
            // order of the player's indices.
            if (type == QLatin1String("audio"))
                found.audio << track;
            else if (type == QLatin1String("sub"))
                found.subtitles << track;
        }
        return found;
    }

    QMetaObject::Connection watch(PipPlayer& player, QObject* context, std::function<void()> changed) const override {
        auto* mpv = qobject_cast<MpvPlayer*>(&player);
        if (!mpv)
            return {};
        // Tied to context, so the connection ends when that object is destroyed.
        return QObject::connect(mpv, &MpvPlayer::tracksChanged, context, std::move(changed));
    }
};

} // namespace

std::shared_ptr<const PanelTrackSource> mpvPanelTrackSource() { return std::make_shared<MpvPanelTrackSource>(); }

} // namespace korvel
