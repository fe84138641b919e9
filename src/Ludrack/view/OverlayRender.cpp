/*
 * Draws images, text and rectangles straight to the screen through geometry buffers owned by one
 * shared object. Init has to run before anything appears, because the drawing calls give up while
 * their buffer is null. Release destroys the buffers and returns the object to that state. The
 * clipping region is a copy of the client size, so UpdateClipRegion must be called after the size
 * changes.
 */
#include "Ludrack/view/OverlayRender.h"

#include "Ludrack/world/GameObj.h"
#include "Ludrack/view/ViewWindow.h"
#include "tessaryn_gui.h"

namespace {

COverlayRender* s_pOverlay = nullptr;

Tessaryn::Rect WindowRegion()
{
    return {0.0f, 0.0f, static_cast<float>(g_nClientWidth), static_cast<float>(g_nClientHeight)};
}

}  // namespace

COverlayRender* COverlayRender::GetInstance()
{
    if (!s_pOverlay) s_pOverlay = new COverlayRender();
    return s_pOverlay;
}

void COverlayRender::DestroyInstance()
{
    if (!s_pOverlay) return;
    // The destructor frees nothing itself, so the buffers have to go before the object does.
    s_pOverlay->Release();
    delete s_pOverlay;
    s_pOverlay = nullptr;
}

bool COverlayRender::Init()
{
    // Set before the buffers are made, so Release does its work even if Init is left halfway; it
    // skips pointers that are still null.
    m_bInitialised = true;
    const Tessaryn::Rect region = WindowRegion();
    Tessaryn::Renderer& renderer = Tessaryn::Renderer::getSingleton();
    // Addresses of the members, so that the loop can assign to them.
    Tessaryn::GeometryBuffer** buffers[] = {&m_pImageBuffer, &m_pTextBuffer, &m_pRectBuffer, &m_pFourthBuffer};
    for (Tessaryn::GeometryBuffer** b : buffers) {
        *b = &renderer.createGeometryBuffer();
        (*b)->setClippingRegion(region);
    }
    // The handler captures nothing and looks the world object up at each event, so it holds no
    // pointer to this overlay.
    Tessaryn::System::getSingleton().getMainSurface().subscribeEvent(
        Tessaryn::RenderingSurface::EventRenderStarted,
        [](const Tessaryn::EventArgs& args) { return CGameObj::Instance()->OnRenderStarted(args); });
    return true;
}

bool COverlayRender::Release()
{
    if (!m_bInitialised) return true;
    Tessaryn::Renderer& renderer = Tessaryn::Renderer::getSingleton();
    Tessaryn::GeometryBuffer** buffers[] = {&m_pImageBuffer, &m_pTextBuffer, &m_pRectBuffer, &m_pFourthBuffer};
    for (Tessaryn::GeometryBuffer** b : buffers) {
        // The renderer takes a reference, so a null pointer must not be dereferenced here.
        if (*b) renderer.destroyGeometryBuffer(**b);
        *b = nullptr;
    }
    m_bInitialised = false;
    return true;
}

const Tessaryn::Image* COverlayRender::GetImage(const char* imageset, const char* image) const
{
    if (!image || !imageset) return nullptr;
    const Tessaryn::Imageset* set = Tessaryn::ImagesetManager::getSingleton().getImageset(imageset);
    return set ? set->getImage(image) : nullptr;
}

bool COverlayRender::DrawImage(const Tessaryn::Image* image, float x, float y, float width, float height)
{
    if (!image || !m_pImageBuffer) return false;
    // Each side is replaced on its own: a width of 50 with a height of 0 draws 50 wide at the
    // image's own height.
    if (width == 0.0f) width = image->getWidth();
    if (height == 0.0f) height = image->getHeight();
    m_pImageBuffer->reset();
    // The rectangle takes edges, not sizes: 50 by 8 at (100, 20) becomes {100, 20, 150, 28}.
    m_pImageBuffer->appendImage(*image, {x, y, x + width, y + height}, 0xFFFFFFFFu, nullptr);
    m_pImageBuffer->draw();
    return true;
}

bool COverlayRender::DrawText(float x, float y, uint32_t colour, float xScale, float yScale, const char* font,
                              const char* text)
{
    if (!m_pTextBuffer || !text || !font) return false;
    const Tessaryn::Font* f = Tessaryn::FontManager::getSingleton().getFont(font);
    // An unknown font returns before the buffer is touched.
    if (!f) return false;
    m_pTextBuffer->reset();
    f->drawText(*m_pTextBuffer, text, x, y, nullptr, colour, 0.0f, xScale, yScale);
    m_pTextBuffer->draw();
    return true;
}

void COverlayRender::DrawRect(int x, int y, int width, int height, uint32_t colour, bool flag)
{
    if (!m_pRectBuffer) return;
    m_pRectBuffer->reset();
    m_pRectBuffer->appendRect(x, y, width, height, colour, flag);
    m_pRectBuffer->draw();
}

bool COverlayRender::UpdateClipRegion()
{
    // All three must exist, or none is changed. The fourth buffer keeps the region from Init.
    if (!m_pImageBuffer || !m_pTextBuffer || !m_pRectBuffer) return false;
    const Tessaryn::Rect region = WindowRegion();
    m_pImageBuffer->setClippingRegion(region);
    m_pTextBuffer->setClippingRegion(region);
    m_pRectBuffer->setClippingRegion(region);
    return true;
}
