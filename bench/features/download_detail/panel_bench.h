#pragma once

#include "../../../tests/features/download_detail/panel_fixture.h"
#include "../../../tests/support/quick_scene.h"
#include "features/download_detail/presentation/panel_player_source.h"
#include "features/download_detail/presentation/panel_tabs_model.h"
#include "features/player/data/mpv_player.h"

#include <QProcess>
#include <QQuickItem>
#include <QSize>
#include <algorithm>
#include <clocale>
#include <memory>
#include <vector>

namespace korvel::bench {

// libmpv players for the panel, silent, each remembered weakly so a run
// can count those still alive.
class CountedMpvPlayers final : public PanelPlayerSource {
public:
    std::vector<std::weak_ptr<PipPlayer>> made;
    std::shared_ptr<PipPlayer> createPlayer(bool) override {
        std::shared_ptr<PipPlayer> player = silentPlayer();
        made.push_back(player);
        return player;
    }
    int alive() const {
        return int(
            std::count_if(made.begin(), made.end(), [](const auto& player) { return !player.expired(); }));
    }
    static std::shared_ptr<MpvPlayer> silentPlayer() {
        std::setlocale(LC_NUMERIC, "C");
        MpvPlayer::Options options;
        options.audio = false;
        return std::make_shared<MpvPlayer>(options);
    }
};

// A testsrc2 clip that ffmpeg makes at `path`; false when it could not.
inline bool makeClip(const QString& path, int seconds, QSize size = {640, 360}) {
    QStringList arguments{QStringLiteral("-hide_banner"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(size.width()).arg(size.height()),
                          QStringLiteral("-t"),
                          QString::number(seconds),
                          QStringLiteral("-c:v"),
                          QStringLiteral("libx264"),
                          QStringLiteral("-preset"),
                          QStringLiteral("ultrafast"),
                          QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuv420p"),
                          path};
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// The first frames the panel's video item in `scene` has drawn; 0 without one.
inline int framesShown(QQuickItem* scene) {
    QQuickItem* video = scene ? test::findItem(scene, QStringLiteral("right_panel_video")) : nullptr;
    return video ? video->property("framesRendered").toInt() : 0;
}

// One switch of the panel to `download`: its player opens, frames drawn at
// once, `shown` learns whether it showed the player within 5 s, and the
// player goes as the panel drops it when another download is chosen. With a
// `scene` (a root with `model` and `shown`), the panel's view shows the
// model meanwhile, and has drawn a picture of the video before the switch
// counts as shown.
template <class Shown>
void switchPanelTo(test::PanelFixture& f, const PanelPlayerModel::Deps& deps, const DownloadEntity& download,
                   Shown&& shown, QQuickItem* scene = nullptr) {
    auto model = std::make_unique<PanelPlayerModel>(deps, download, PanelPlayerModel::Start{true, false});
    if (scene) {
        scene->setProperty("model", QVariant::fromValue<QObject*>(model.get()));
        scene->setProperty("shown", true);
    }
    shown(QTest::qWaitFor(
        [&] {
            f.drawFrames();
            return model->view() == PanelPlayerModel::View::Player && (!scene || framesShown(scene) > 0);
        },
        5000));
    if (scene) {
        // The view goes before its model, as the panel's does.
        scene->setProperty("shown", false);
        QCoreApplication::processEvents();
        scene->setProperty("model", QVariant::fromValue<QObject*>(nullptr));
    }
    model.reset();
    f.drawFrames();
    QCoreApplication::processEvents();
}

} // namespace korvel::bench
