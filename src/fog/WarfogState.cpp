/*
 * Turns the worker's vision results into a smoothly changing fog picture and answers visibility
 * queries for the current map. A finished grid is copied into the target, the displayed grid moves
 * from previous to target over the blend time, and its bytes are uploaded to the scene and minimap
 * textures. At the end of a period previous and target swap, and the true result tells the caller
 * that a new request list may be posted. Queries read the newest result rather than the displayed
 * grid, so visibility changes at once while the picture still blends.
 */
#include "fog/WarfogState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "fog/WarfogArea.h"
#include "fog/WarfogLanes.h"
#include "fog/WarfogMgr.h"
#include "fog/WarfogTexels.h"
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
// Engine milliseconds cut to 32 bits. Differences are taken unsigned, so they stay right when the
// timer wraps.
uint32_t s_nPeriodStart = 0;

// A level the map's script gave, or its default when it is no number.
float FogLevel(float level, float fallback, int n)
{
    // Fails only for NaN; infinities pass and are clamped later by FogLevelByte.
    if (level == level) return level;
    LogPrintf(LOG_MAIN, LOG_ERR, "fog level %d is no number, %g used", n, static_cast<double>(fallback));
    return fallback;
}

// Runs before the cell sizes are worked out and the worker is built, since both need a size of at
// least 1.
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
    // The negated test catches NaN as well as negative times. Zero is accepted: Blend then ends a
    // period on each call that finds the hand-off idle, and never divides by it.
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

// Locks a texture's pixels for the upload; a null target when it has none, or a format the
// upload does not write (then it is still locked and unlocked, as every upload does).
bool LockTexels(zeph::CTexture* texture, WarfogTexelTarget& target)
{
    zeph::CHardwarePixelBuffer* buffer = texture->getBuffer();
    if (!buffer) return false;
    const zeph::PixelBox box = buffer->LockAll(zeph::HBL_DISCARD);
    if (!box.data) return false;
    const int format = texture->getFormat();
    // The row pitch counts pixels, so it is scaled to bytes here.
    target.pitch = box.rowPitch * zeph::PixelUtil::getNumElemBytes(format);
    target.shift = format == zeph::PF_A8R8G8B8 ? 24 : 0;
    target.bytes = format == zeph::PF_A8R8G8B8 || format == zeph::PF_A8B8G8R8 ? static_cast<uint8_t*>(box.data) : nullptr;
    // True means the pixels are locked and the caller must unlock them, even when target.bytes is
    // null.
    return true;
}

}  // namespace

WarfogState::WarfogState(const zeph::CTerrain* terrain, const WarfogSettings& settings)
{
    // The worker takes its area from the same function, so a world point falls into the same cell
    // on both sides. Query relies on this when it uses the worker's Index.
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
    // The store has kWarfogTexelSlack extra zeroed bytes before and after the cells. m_pDisplayed
    // points at the first cell inside it and owns nothing.
    m_pDisplayedStore = std::make_unique<uint8_t[]>(cells + 2 * kWarfogTexelSlack);
    m_pDisplayed = m_pDisplayedStore.get() + kWarfogTexelSlack;
    m_pPrevious = std::make_unique<uint8_t[]>(cells);
    m_pTarget = std::make_unique<uint8_t[]>(cells);
    std::fill_n(m_pDisplayed, cells, m_nLevel0);
    std::fill_n(m_pPrevious.get(), cells, m_nLevel0);
    std::fill_n(m_pTarget.get(), cells, m_nLevel0);
    m_bReadPrevious = 1;

    const unsigned w = static_cast<unsigned>(m_nWidth);
    const unsigned h = static_cast<unsigned>(m_nHeight);
    m_pFogTexture = zeph::CreateTexture(2, w, h, 0, 0, zeph::PF_A8R8G8B8, zeph::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, 0, false);
    m_pMinimapTexture =
        zeph::CreateTexture(2, w, h, 0, 0, zeph::PF_A8R8G8B8, zeph::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE, 0, false);
    // All three grids hold level 0 here, so the blend changes no cell; the call matters for the
    // first upload into the new textures.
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
    // Started last, once the grids, textures and scene are set up.
    m_pWorker->Start();
}

WarfogState::~WarfogState()
{
    // Waits for the thread to end, so no pass is running when the worker and its grids are
    // destroyed below.
    m_pWorker->RequestStop();
    m_pMinimapTexture = nullptr;
    // The scene is given an empty description before the fog texture is let go.
    zeph::GetSceneManager(0)->SetWarfog(zeph::Warfog_Info());
    m_pDisplayed = nullptr;
    m_pDisplayedStore.reset();
    m_pPrevious.reset();
    m_pTarget.reset();
    m_pWorker.reset();
    m_pFogTexture = nullptr;
    // The next battle may reuse an id; its reveal must not inherit this map's time.
    ClearRevealedUnits();
}

void WarfogState::BlendDisplayGrid(float t)
{
    BlendCells(t);
    m_bTexturesCurrent = Upload();
}

// Moves the displayed cells to blend position t and returns whether a byte changed. Once every
// cell shows its target, m_bSettled makes further calls return at once, until a new result or a
// swap clears it.
bool WarfogState::BlendCells(float t)
{
    using namespace warfoglanes;
    t = std::clamp(t, 0.0f, 1.0f);
    if (m_bSettled) return false;
    const size_t cells = static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight);
    const uint8_t* previous = m_pPrevious.get();
    const uint8_t* target = m_pTarget.get();
    uint8_t* displayed = m_pDisplayed;
    // A cell whose target equals what it shows keeps its value; every other one shows the
    // truncation of previous + t x (target - previous), in single precision as t is.
    auto cell = [t](uint8_t from, uint8_t to, uint8_t shown) {
        // Starts from previous, not from the shown value, so truncation does not add up over the
        // steps. From 200 to 101 at t = 0.5 gives 150.5, stored as 150. The difference is a signed
        // int, so falling values work too.
        return to == shown ? shown : static_cast<uint8_t>(static_cast<float>(from) + t * static_cast<float>(to - from));
    };
    U8x16 moved = {}, unsettled = {};
    size_t i = 0;
    for (; i + kLanes <= cells; i += kLanes) {
        const U8x16 from = Load(previous + i), to = Load(target + i), shown = Load(displayed + i);
        const U8x16 keep = to == shown;
        // Most runs of cells show their targets already.
        if (AllSet(keep)) continue;
        // Widens four bytes to floats, blends and truncates them. This must match the scalar
        // formula above, or cells in the tail would differ from the rest.
        auto quarter = [&](int k) {
            const F32x4 a = __builtin_convertvector(Bytes(from, k), F32x4);
            const F32x4 b = __builtin_convertvector(Bytes(to, k), F32x4);
            return __builtin_convertvector(a + t * (b - a), I32x4);
        };
        const U8x16 blended = FromBytes(quarter(0), quarter(1), quarter(2), quarter(3));
        // A comparison sets all bits of a lane or none, so the masks pick whole bytes.
        const U8x16 next = (shown & keep) | (blended & ~keep);
        moved |= next != shown;
        unsettled |= next != to;
        Store(displayed + i, next);
    }
    bool changed = false, settled = true;
    for (int l = 0; l < kLanes; ++l) {
        changed = changed || moved[l];
        settled = settled && !unsettled[l];
    }
    // The last cells, fewer than kLanes, go one at a time.
    for (; i < cells; ++i) {
        const uint8_t next = cell(previous[i], target[i], displayed[i]);
        changed = changed || next != displayed[i];
        settled = settled && next == target[i];
        displayed[i] = next;
    }
    m_bSettled = settled;
    return changed;
}

// Returns true only when a period has ended with the hand-off idle.
bool WarfogState::Blend()
{
    const uint32_t now = EngineNowMs();
    if (!s_bPeriodStarted) {
        s_bPeriodStarted = true;
        s_nPeriodStart = now;
    }
    // While a request is out, and at the end of a period, the displayed grid stays as it is: the
    // textures need writing only when an earlier write failed.
    if (WarfogHandOff().load(std::memory_order_acquire) != WARFOG_IDLE) {
        if (!m_bTexturesCurrent) m_bTexturesCurrent = Upload();
        return false;
    }
    // The clock also runs while a request is out. With a blend time of 500, a result taken 40 ms
    // after the swap starts its blend at t = 0.08, not at 0.
    const uint32_t elapsed = now - s_nPeriodStart;
    if (elapsed < m_nBlendTime) {
        const float t = std::clamp(static_cast<float>(elapsed) / static_cast<float>(m_nBlendTime), 0.0f, 1.0f);
        if (BlendCells(t) || !m_bTexturesCurrent) m_bTexturesCurrent = Upload();
        return false;
    }
    s_nPeriodStart = now;
    // The finished target becomes the start of the next blend. The target now holds the older grid
    // until TakeResult overwrites it, so queries must read previous in the meantime.
    std::swap(m_pPrevious, m_pTarget);
    m_bReadPrevious = 1;
    m_bSettled = false;
    if (!m_bTexturesCurrent) m_bTexturesCurrent = Upload();
    return true;
}

// Returns false when a texture could not be locked, which makes Blend try again on a later call. A
// format that is not written still counts as done, so it causes no retries.
bool WarfogState::Upload()
{
    if (!m_pFogTexture) return true;
    WarfogTexelTarget fog, minimap;
    if (!LockTexels(m_pFogTexture.get(), fog)) return false;
    // A failed minimap lock does not hold back the fog texture; only the return value reports it.
    const bool minimapLocked = m_pMinimapTexture && LockTexels(m_pMinimapTexture.get(), minimap);
    WriteWarfogTexels(m_pDisplayed, m_nWidth, m_nHeight, fog, minimap);
    m_pFogTexture->getBuffer()->unlock();
    if (minimapLocked) m_pMinimapTexture->getBuffer()->unlock();
    return !m_pMinimapTexture || minimapLocked;
}

int WarfogState::Query(float x, float y) const
{
    // Comes before the bounds test, so with fog off even a point outside the map counts as
    // visible.
    if (!m_bEnabled) return kVisible;
    if (!(x >= m_fOriginX && y >= m_fOriginY && x <= m_fFarX && y <= m_fFarY)) return kOffMap;
    const int cx = static_cast<int>(std::floor((x - m_fOriginX) / m_fCellSizeX));
    const int cy = static_cast<int>(std::floor((y - m_fOriginY) / m_fCellSizeY));
    // Halfway between the two upper levels, truncated: bytes 127 and 255 give 191, so 190 is in
    // fog and 191 is visible.
    const int threshold = static_cast<int>(m_nLevel1 + (m_nLevel2 - m_nLevel1) * 0.5f);
    const uint8_t* grid = m_bReadPrevious ? m_pPrevious.get() : m_pTarget.get();
    // A point on the far edge gives the cell W or H, which Index clamps to the last one.
    return grid[m_pWorker->Index(cx, cy)] < threshold ? kInFog : kVisible;
}

// Copies the grid, so the worker may overwrite its own in the next pass. Call it only while the
// hand-off value leaves the output grid to the main thread.
void WarfogState::TakeResult(const uint8_t* grid)
{
    std::memcpy(m_pTarget.get(), grid, static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight));
    m_bReadPrevious = 0;
    m_bSettled = false;
}

// Swaps only what is shown. Blending and uploads go on while fog is off, so switching it on again
// shows the current grid.
void WarfogState::Enable(bool on)
{
    zeph::CSceneManager* scene = zeph::GetSceneManager(0);
    if (on == scene->GetWarfogEnabled()) return;
    // Starting from the scene's own description keeps the origin, size and colour; only the
    // texture changes.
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

// Takes ownership of the new state. The pointer is null while the old one is destroyed, so a query
// made then finds no state.
void SetWarfogState(WarfogState* state)
{
    WarfogState* old = s_pState;
    s_pState = nullptr;
    delete old;
    s_pState = state;
}

bool BlendWarfog() { return s_pState && s_pState->Blend(); }

// Not a plain test: it runs a blend step, and a true result uses up the end of the period. While
// the renderer is not ready, no step is made and no texture is locked.
bool WarfogReadyForRequests()
{
    if (!zeph::GetRenderSystem()->IsReady() || !s_pState) return false;
    return BlendWarfog() && WarfogHandOff().load(std::memory_order_acquire) == WARFOG_IDLE;
}

void EnableWarfog(bool on)
{
    if (s_pState) s_pState->Enable(on);
}
