#include "app/RendererChoice.h"

#include <QDir>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcRenderer, "sonvira.renderer", QtWarningMsg)

namespace RendererChoice {

Renderer choose(const QString& quickBackend, const QString& request,
                const std::function<bool()>& onlySoftwareGl)
{
    if (!quickBackend.isEmpty())
        return Renderer::Qt;
    if (request == u"software")
        return Renderer::Software;
    if (request == u"gpu")
        return Renderer::Qt;
    if (!request.isEmpty() && request != u"auto")
        qCWarning(lcRenderer) << "SONVIRA_RENDERER wants software, gpu or auto; looking at the machine";
    return onlySoftwareGl() ? Renderer::Software : Renderer::Qt;
}

bool isSoftwareRasterizer(const QString& glRenderer)
{
    static const QStringList rasterizers = {QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                            QStringLiteral("swrast"), QStringLiteral("software rasterizer")};
    for (const QString& name : rasterizers) {
        if (glRenderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// The renderer string of an OpenGL context made for the purpose; empty when none can be made.
QString probeGlRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromLatin1(name ? name : "");
    context.doneCurrent();
    return renderer;
}

bool onlySoftwareGlHere()
{
#ifdef Q_OS_LINUX
    // Without a DRM device node no GPU driver can draw: Mesa falls back to its rasteriser, and
    // asking a context would only cost start-up time.
    if (QDir(QStringLiteral("/dev/dri"))
            .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System)
            .isEmpty())
        return true;
    const QString renderer = probeGlRenderer();
    qCDebug(lcRenderer) << "OpenGL renderer:" << renderer;
    return renderer.isEmpty() || isSoftwareRasterizer(renderer);
#else
    return false; // other systems fall back to rasterisers of their own choosing
#endif
}

} // namespace

void apply()
{
    const Renderer renderer = choose(qEnvironmentVariable("QT_QUICK_BACKEND"),
                                     qEnvironmentVariable("SONVIRA_RENDERER"), onlySoftwareGlHere);
    if (renderer == Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCDebug(lcRenderer) << "scene graph:" << (renderer == Renderer::Software ? "software" : "Qt's choice");
}

} // namespace RendererChoice
