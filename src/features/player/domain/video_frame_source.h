#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace korvel {

// How a player's frames reach the scene graph: rendered with OpenGL into
// textures the scene graph shares, or into images in memory.
enum class RenderPath { openGl, software };

QString renderPathName(RenderPath path);

// The newest picture of a player: a texture of a context shared with the
// scene graph (OpenGL path) or an image (software path), numbered so a view
// knows whether it has it already.
struct VideoFrame {
    quint64 serial = 0;
    QSize size;
    unsigned texture = 0;
    QImage image;
};

// Where a player's frames come from, as the views that show them see it:
// frames are drawn elsewhere and published here, one output size per
// player whatever number of views shows it.
class VideoFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual RenderPath path() const = 0;
    // The size the owning surface wants; an empty size means the video's own.
    virtual void setOutputSize(QSize size) = 0;
    virtual QSize outputSize() const = 0;
    // Safe from the scene graph's thread.
    virtual VideoFrame latestFrame() const = 0;

Q_SIGNALS:
    // A new frame was published (from the thread that draws them).
    void frameReady();
};

} // namespace korvel
