#pragma once
// The 2D overlay over the finished scene: images, text and rectangles in screen pixels through
// the GUI's geometry buffers. Each drawing call resets its buffer, fills it and draws it at once,
// so nothing is kept from one call to the next. Init also joins the world's render callback to
// the GUI's render-started event. Main thread only.
#include <cstdint>

namespace Tessaryn {
class GeometryBuffer;
class Image;
}  // namespace Tessaryn

class COverlayRender {
public:
    static COverlayRender* GetInstance();
    // Shutdown: releases the buffers and deletes the renderer.
    static void DestroyInstance();

    // Once, from the deferred initialisation: buffers clipped to the main window, and the world's
    // render callback subscribed for the rest of the run. True.
    bool Init();
    // Destroys the four buffers when initialised. True.
    bool Release();
    // Null for a null name or an imageset that is not loaded (or has no such image).
    const Tessaryn::Image* GetImage(const char* imageset, const char* image) const;
    // A width or height of 0 stands for the image's own size.
    bool DrawImage(const Tessaryn::Image* image, float x, float y, float width, float height);
    bool DrawText(float x, float y, uint32_t colour, float xScale, float yScale, const char* font, const char* text);
    void DrawRect(int x, int y, int width, int height, uint32_t colour, bool flag);
    // After a device reset: the image, text and rectangle buffers take the window's new size.
    bool UpdateClipRegion();

private:
    COverlayRender() = default;
    ~COverlayRender() = default;

    Tessaryn::GeometryBuffer* m_pImageBuffer = nullptr;
    Tessaryn::GeometryBuffer* m_pTextBuffer = nullptr;
    Tessaryn::GeometryBuffer* m_pRectBuffer = nullptr;
    Tessaryn::GeometryBuffer* m_pFourthBuffer = nullptr;  // made and destroyed with the others, never drawn into
    bool m_bInitialised = false;
};
