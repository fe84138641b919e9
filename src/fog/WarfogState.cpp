#include "fog/WarfogState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "fog/WarfogArea.h"
#include "fog/WarfogMgr.h"
#include "tessaryn_image.h"
#include "zeph_render.h"
#include "zeph_scene.h"
#include "zeph_system.h"
#include "zeph_terrain.h"

namespace {

constexpr int kVisible = 2;
constexpr int kInFog = 3;
constexpr int kOffMap = 0;
const char* const kImageset = "warfog";

WarfogState* s_pState = nullptr;

// Set at the first display step ever and at the end of each blend period; a new map keeps it.
bool s_bPeriodStarted = false;
uint32_t s_nPeriodStart = 0;

// A level the map's script gave, or its default when it is no number.
float FogLevel(float level, float fallback, int n)
{
    if (level == level) return level;
    LogPrintf(LOG_MAIN, LOG_ERR, "fog level %d is no number, %g used", n, static_cast<double>(fallback));
    return fallback;
}

int GridSize(int size, const char* axis)
{
    if (size <= 0) {
        LogPrintf(LOG_MAIN, LOG_ERR, "fog grid %s %d refused, 256 used", axis, size);
        return 256;
    }
    if (size > WarfogState::kMaxGridSize) {
        LogPrintf(LOG_MAIN, LOG_ERR, "fog grid %s %d cut to %d", axis, size, WarfogState::kMaxGridSize);
        return WarfogState::kMaxGridSize;
    }
    return size;
}

uint32_t BlendTimeMs(float ms)
{
    if (!(ms >= 0.0f)) {
        LogPrintf(LOG_MAIN, LOG_ERR, "fog blend time %f refused, 500 used", static_cast<double>(ms));
        return 500;
    }
    // A day of blending is as good as for ever, and stays inside the 32-bit timer.
    return static_cast<uint32_t>(std::lround(std::min(ms, 86400000.0f)));
}

uint32_t EngineNowMs() { return static_cast<uint32_t>(static_cast<uint64_t>(zeph::GetTimer()->getMilliseconds())); }

void ShowImageset(zeph::CTexture* texture)
{
    Tessaryn::ImagesetManager& sets = Tessaryn::ImagesetManager::getSingleton();
    sets.destroy(kImageset);
    sets.createFromTexture(kImageset, texture, Tessaryn::XREA_REPLACE);
}

// Writes one texture from the smoothed grid through value(v); false when it cannot be locked.
template <class Value>
bool WriteTexture(zeph::CTexture* texture, const uint8_t* grid, int w, int h, bool mirror, Value value)
{
    zeph::CHardwarePixelBuffer* buffer = texture->getBuffer();
    if (!buffer) return false;
    const zeph::PixelBox box = buffer->LockAll(zeph::HBL_DISCARD);
    if (!box.data) return false;
    const int format = texture->getFormat();
    const size_t pitch = box.rowPitch * zeph::PixelUtil::getNumElemBytes(format);
    auto* bytes = static_cast<uint8_t*>(box.data);
    if (format == zeph::PF_A8R8G8B8 || format == zeph::PF_A8B8G8R8) {
        const int shift = format == zeph::PF_A8R8G8B8 ? 24 : 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* cell = grid + y;
            uint8_t* rowBytes = bytes + y * pitch;
            // The layer's rows are 32-bit aligned; written through memcpy otherwise.
            if (reinterpret_cast<uintptr_t>(rowBytes) % alignof(uint32_t) == 0) {
                auto* row = reinterpret_cast<uint32_t*>(rowBytes);
                if (mirror) {
                    for (int x = 0; x < w; ++x) row[w - 1 - x] = value(cell[static_cast<size_t>(x) * h]) << shift;
                } else {
                    for (int x = 0; x < w; ++x) row[x] = value(cell[static_cast<size_t>(x) * h]) << shift;
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    const uint32_t texel = value(cell[static_cast<size_t>(x) * h]) << shift;
                    std::memcpy(rowBytes + static_cast<size_t>(mirror ? w - 1 - x : x) * 4, &texel, 4);
                }
            }
        }
    }
    buffer->unlock();
    return true;
}

}  // namespace

WarfogState::WarfogState(const zeph::CTerrain* terrain, const WarfogSettings& settings)
{
    const WarfogArea area = AreaOfTerrain(terrain);
    m_fOriginX = area.originX;
    m_fOriginY = area.originY;
    const float mapWidth = area.width;
    const float mapHeight = area.height;
    m_nWidth = GridSize(settings.width, "width");
    m_nHeight = GridSize(settings.height, "height");
    m_fFarX = m_fOriginX + mapWidth;
    m_fFarY = m_fOriginY + mapHeight;
    m_fCellSizeX = mapWidth / static_cast<float>(m_nWidth);
    m_fCellSizeY = mapHeight / static_cast<float>(m_nHeight);
    m_nBlendTime = BlendTimeMs(settings.blendTime);
    const WarfogSettings defaults;
    const float level0 = FogLevel(settings.level0, defaults.level0, 0);
    const float level1 = FogLevel(settings.level1, defaults.level1, 1);
    const float level2 = FogLevel(settings.level2, defaults.level2, 2);
    m_nLevel0 = FogLevelByte(level0);
    m_nLevel1 = FogLevelByte(level1);
    m_nLevel2 = FogLevelByte(level2);

    m_pWorker = std::make_unique<CWarfogOpen>(terrain, level0, level1, level2, m_nWidth, m_nHeight);
    const size_t cells = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    m_pDisplayed = std::make_unique<uint8_t[]>(cells);
    m_pPrevious = std::make_unique<uint8_t[]>(cells);
    m_pTarget = std::make_unique<uint8_t[]>(cells);
    m_pSmoothed = std::make_unique<uint8_t[]>(cells);
    std::fill_n(m_pDisplayed.get(), cells, m_nLevel0);
    std::fill_n(m_pPrevious.get(), cells, m_nLevel0);
    std::fill_n(m_pTarget.get(), cells, m_nLevel0);
    m_bReadPrevious = 1;

    const unsigned w = static_cast<unsigned>(m_nWidth);
    const unsigned h = static_cast<unsigned>(m_nHeight);
    m_pFogTexture = zeph::CreateTexture(2, w, h, 0, 0, zeph::PF_A8R8G8B8, zeph::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, 0, false);
    m_pMinimapTexture =
        zeph::CreateTexture(2, w, h, 0, 0, zeph::PF_A8R8G8B8, zeph::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, 0, false);
    BlendDisplayGrid(0.0f);

    zeph::Warfog_Info info;
    info.texture = m_pFogTexture;
    info.originX = m_fOriginX;
    info.originY = m_fOriginY;
    info.width = mapWidth;
    info.height = mapHeight;
    info.red = settings.red;
    info.green = settings.green;
    info.blue = settings.blue;
    zeph::GetSceneManager(0)->SetWarfog(info);
    m_bEnabled = 1;
    ShowImageset(m_pMinimapTexture.get());
    m_pWorker->Start();
}

WarfogState::~WarfogState()
{
    m_pWorker->RequestStop();
    m_pMinimapTexture = nullptr;
    m_pSmoothed.reset();
    zeph::GetSceneManager(0)->SetWarfog(zeph::Warfog_Info());
    m_pDisplayed.reset();
    m_pPrevious.reset();
    m_pTarget.reset();
    m_pWorker.reset();
    m_pFogTexture = nullptr;
    // The next battle may reuse an id; its reveal must not inherit this map's time.
    ClearRevealedUnits();
}

void WarfogState::BlendDisplayGrid(float t)
{
    const size_t cells = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    const uint8_t* previous = m_pPrevious.get();
    const uint8_t* target = m_pTarget.get();
    uint8_t* displayed = m_pDisplayed.get();
    t = std::clamp(t, 0.0f, 1.0f);
    // In 16-bit fixed point and without a branch, so that it runs over many cells at once;
    // the shift floors, which truncates the total since it is never negative. A cell whose
    // target equals what it shows keeps its value, as the blend rule asks.
    const int32_t step = static_cast<int32_t>(t * 65536.0f);
    for (size_t i = 0; i < cells; ++i) {
        const int32_t from = previous[i];
        const int32_t blended = from + (((static_cast<int32_t>(target[i]) - from) * step) >> 16);
        displayed[i] = target[i] == displayed[i] ? displayed[i] : static_cast<uint8_t>(blended);
    }
    Upload();
}

bool WarfogState::Blend()
{
    const uint32_t now = EngineNowMs();
    if (!s_bPeriodStarted) {
        s_bPeriodStarted = true;
        s_nPeriodStart = now;
    }
    if (WarfogHandOff().load(std::memory_order_acquire) != WARFOG_IDLE) {
        Upload();
        return false;
    }
    const uint32_t elapsed = now - s_nPeriodStart;
    if (elapsed < m_nBlendTime) {
        BlendDisplayGrid(std::clamp(static_cast<float>(elapsed) / static_cast<float>(m_nBlendTime), 0.0f, 1.0f));
        return false;
    }
    s_nPeriodStart = now;
    std::swap(m_pPrevious, m_pTarget);
    m_bReadPrevious = 1;
    Upload();
    return true;
}

// The 5 x 5 weights are the separable [1 4 7 4 1] x [1 4 7 4 1] (sum 289) less 2 on the four
// cells beside the centre and 8 on the centre (sum 273), so one cell costs two 5-tap passes and
// a correction instead of 25 products; the sums are the same integers.
void WarfogState::Smooth()
{
    const size_t cells = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    const uint8_t* in = m_pDisplayed.get();
    uint8_t* out = m_pSmoothed.get();
    std::memcpy(out, in, cells);
    if (m_nWidth <= 4 || m_nHeight <= 4) return;
    const int w = m_nWidth;
    const int h = m_nHeight;
    // Along y (contiguous): tap[x][y] = sum of v[j] * in[x][y + j - 2], for y in 2 .. h - 3.
    m_vSmoothTaps.resize(cells);
    uint16_t* tap = m_vSmoothTaps.data();
    for (int x = 0; x < w; ++x) {
        const uint8_t* c = in + static_cast<size_t>(x) * h;
        uint16_t* t = tap + static_cast<size_t>(x) * h;
        for (int y = 2; y < h - 2; ++y)
            t[y] = static_cast<uint16_t>(c[y - 2] + 4 * c[y - 1] + 7 * c[y] + 4 * c[y + 1] + c[y + 2]);
    }
    for (int x = 2; x < w - 2; ++x) {
        const uint16_t* t0 = tap + static_cast<size_t>(x - 2) * h;
        const uint16_t* t1 = t0 + h;
        const uint16_t* t2 = t1 + h;
        const uint16_t* t3 = t2 + h;
        const uint16_t* t4 = t3 + h;
        const uint8_t* c = in + static_cast<size_t>(x) * h;
        const uint8_t* left = c - h;
        const uint8_t* right = c + h;
        uint8_t* o = out + static_cast<size_t>(x) * h;
        for (int y = 2; y < h - 2; ++y) {
            const int sum = t0[y] + 4 * t1[y] + 7 * t2[y] + 4 * t3[y] + t4[y] -
                            2 * (left[y] + right[y] + c[y - 1] + c[y + 1]) - 8 * c[y];
            // sum / 273 exactly: the margin lies far inside the gap of 1/273 between quotients
            // and far above the float error, and the product runs many cells at once.
            const int q = static_cast<int>(static_cast<float>(sum) * (1.0f / 273.0f) + 1.0e-4f);
            o[y] = static_cast<uint8_t>(std::min(q, 255));
        }
    }
}

void WarfogState::Upload()
{
    Smooth();
    if (!m_pFogTexture) return;
    if (!WriteTexture(m_pFogTexture.get(), m_pSmoothed.get(), m_nWidth, m_nHeight, false,
                      [](uint8_t v) { return static_cast<uint32_t>(v); }))
        return;
    if (!m_pMinimapTexture) return;
    WriteTexture(m_pMinimapTexture.get(), m_pSmoothed.get(), m_nWidth, m_nHeight, true,
                 [](uint8_t v) { return v < 222 ? static_cast<uint32_t>(221 - v) : 0u; });
}

int WarfogState::Query(float x, float y) const
{
    if (!m_bEnabled) return kVisible;
    if (!(x >= m_fOriginX && y >= m_fOriginY && x <= m_fFarX && y <= m_fFarY)) return kOffMap;
    const int cx = static_cast<int>(std::floor((x - m_fOriginX) / m_fCellSizeX));
    const int cy = static_cast<int>(std::floor((y - m_fOriginY) / m_fCellSizeY));
    const int threshold = static_cast<int>(m_nLevel1 + (m_nLevel2 - m_nLevel1) * 0.5f);
    const uint8_t* grid = m_bReadPrevious ? m_pPrevious.get() : m_pTarget.get();
    return grid[m_pWorker->Index(cx, cy)] < threshold ? kInFog : kVisible;
}

void WarfogState::TakeResult(const uint8_t* grid)
{
    std::memcpy(m_pTarget.get(), grid, static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    m_bReadPrevious = 0;
}

void WarfogState::Enable(bool on)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (on == scene->GetWarfogEnabled()) return;
    zeph::Warfog_Info info = scene->GetWarfog();
    if (on) {
        info.texture = m_pFogTexture;
        scene->SetWarfog(info);
        ShowImageset(m_pMinimapTexture.get());
    } else {
        info.texture = nullptr;
        scene->SetWarfog(info);
        ShowImageset(zeph::GetRenderSystem()->GetBlackTexture());
    }
    m_bEnabled = on ? 1 : 0;
}

WarfogState* GetWarfogState() { return s_pState; }

void SetWarfogState(WarfogState* state)
{
    WarfogState* old = s_pState;
    s_pState = nullptr;
    delete old;
    s_pState = state;
}

bool BlendWarfog() { return s_pState && s_pState->Blend(); }

bool WarfogReadyForRequests()
{
    if (!zeph::GetRenderSystem()->IsReady() || !s_pState) return false;
    return BlendWarfog() && WarfogHandOff().load(std::memory_order_acquire) == WARFOG_IDLE;
}

void EnableWarfog(bool on)
{
    if (s_pState) s_pState->Enable(on);
}
