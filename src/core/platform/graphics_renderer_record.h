#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace korvel {

// True for the GL renderers that rasterise on the CPU: Mesa's llvmpipe,
// softpipe and swrast.
bool isSoftwareRasterizer(const QString& renderer);

// What decides which GL driver a start loads: the display, the
// variables that force a driver, the GPU device nodes and the dynamic
// loader's cache, which changes whenever libraries (a GPU driver among
// them) are installed. A record made under another key says nothing of this
// start.
QString graphicsEnvironmentKey(const QProcessEnvironment& environment, const QString& deviceFolder,
                               const QString& loaderCache);

// The GL renderer a start of the app found, kept in a small file so that the
// next start can choose its scene graph before it loads any GL library.
class GraphicsRendererRecord final {
public:
    GraphicsRendererRecord(QString filePath, QString environmentKey);

    // The renderer recorded under this key; none when the file is missing,
    // unreadable, malformed or was written under another key.
    std::optional<QString> renderer() const;
    // Replaces the record unless it already holds `renderer`; false when it
    // could not be written.
    bool write(const QString& renderer) const;

    // The record's place among the user's cached files, one per brand.
    static QString defaultPath(const QString& applicationId);

private:
    QString m_filePath;
    QString m_environmentKey;
};

// How the windows draw: Qt Quick on OpenGL, or its software scene graph,
// chosen only where the GL recorded for this environment rasterises in
// software anyway.
enum class SceneGraph { openGl, software };

struct SceneGraphChoice {
    SceneGraph graph = SceneGraph::openGl;
    // The renderer the record gave; empty when there was none.
    QString recordedRenderer;
};

SceneGraphChoice chooseSceneGraph(const GraphicsRendererRecord& record);

} // namespace korvel
