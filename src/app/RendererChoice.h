#pragma once

#include <QString>

#include <functional>

// Which scene graph draws the window. Where the only OpenGL is a software rasteriser (virtual
// machines, remote desktops, no working GPU driver), Qt Quick's software back-end draws the same
// views for a fraction of the CPU and memory; everywhere else Qt's own choice (the GPU) stays.
//
// QT_QUICK_BACKEND, when set, is Qt's and wins. SONVIRA_RENDERER picks without looking at the
// machine: "software" or "gpu"; empty or "auto" looks.
namespace RendererChoice {

enum class Renderer { Qt, Software };

// `onlySoftwareGl` looks at the machine (it may create a GL context); it runs only when neither
// variable decides.
Renderer choose(const QString& quickBackend, const QString& request,
                const std::function<bool()>& onlySoftwareGl);

// Whether an OpenGL renderer string names a software rasteriser.
bool isSoftwareRasterizer(const QString& glRenderer);

// Reads the variables, looks at the machine if needed and sets the scene graph. Call after the
// application object exists and before the first window.
void apply();

} // namespace RendererChoice
