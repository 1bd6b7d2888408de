/*
 * Builds a text key from the display, environment variables, device nodes and loader cache time,
 * and stores it as JSON beside the GL renderer found under it. Reading compares the stored key
 * with the current one and treats a mismatch as no record. The scene graph choice rests on that
 * read and on a name match for software renderers.
 */
#include "core/platform/graphics_renderer_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvel {

namespace {

// In bytes; a larger file counts as no record and is not read.
constexpr qint64 largestRecord = 4096;

// Which display the windows go to: on one machine a virtual display draws
// in software while the desktop's own has a GPU.
QString displayName(const QProcessEnvironment& environment)
{
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    // Wayland wins when both variables are set: WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 gives
    // "wayland:wayland-0".
    if (!wayland.isEmpty())
        return QStringLiteral("wayland:") + wayland;
    return QStringLiteral("x11:") + environment.value(QStringLiteral("DISPLAY"));
}

} // namespace

bool isSoftwareRasterizer(const QString& renderer)
{
    for (const auto name : {QLatin1StringView("llvmpipe"), QLatin1StringView("softpipe"), QLatin1StringView("swrast")}) {
        if (renderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString graphicsEnvironmentKey(const QProcessEnvironment& environment, const QString& deviceFolder,
                               const QString& loaderCache)
{
    QStringList parts{displayName(environment)};
    for (const char* name : {"QT_QPA_PLATFORM", "QT_XCB_GL_INTEGRATION", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER",
                             "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME"})
        parts << QLatin1StringView(name) + QLatin1Char('=') + environment.value(QLatin1StringView(name));
    // The System flag brings in device nodes, which a plain listing leaves out. Sorting by name
    // keeps the key equal for an equal set of nodes.
    parts << QDir(deviceFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
                 .join(QLatin1Char(','));
    const QFileInfo cache(loaderCache);
    // A missing cache adds an empty part, so the key differs once the cache appears.
    parts << (cache.exists() ? QString::number(cache.lastModified().toMSecsSinceEpoch()) : QString());
    return parts.join(QLatin1Char(';'));
}

GraphicsRendererRecord::GraphicsRendererRecord(QString filePath, QString environmentKey)
    : m_filePath(std::move(filePath))
    , m_environmentKey(std::move(environmentKey))
{
}

std::optional<QString> GraphicsRendererRecord::renderer() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestRecord)
        return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    const QString renderer = record.value(QStringLiteral("renderer")).toString();
    // Malformed JSON parses to an empty object, so it ends here as an empty renderer.
    if (renderer.isEmpty() || record.value(QStringLiteral("environment")).toString() != m_environmentKey)
        return std::nullopt;
    return renderer;
}

bool GraphicsRendererRecord::write(const QString& renderer) const
{
    if (this->renderer() == renderer)
        return true;
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    // QSaveFile writes aside and renames on commit, so a reader finds the old record or the whole
    // new one. An earlier write error makes commit return false.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject record{{QStringLiteral("environment"), m_environmentKey}, {QStringLiteral("renderer"), renderer}};
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    return file.commit();
}

QString GraphicsRendererRecord::defaultPath(const QString& applicationId)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(applicationId + QStringLiteral("/graphics-renderer.json"));
}

SceneGraphChoice chooseSceneGraph(const GraphicsRendererRecord& record)
{
    const auto renderer = record.renderer();
    // Without a record the defaults stand: OpenGL and an empty renderer name.
    if (!renderer)
        return {};
    return {isSoftwareRasterizer(*renderer) ? SceneGraph::software : SceneGraph::openGl, *renderer};
}

} // namespace korvel
