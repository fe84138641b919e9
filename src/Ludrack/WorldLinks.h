#pragma once
// The world's calls into subsystems that join it later (units, terrain, fog, overlay, camera
// controller, cursor, targeting, role table, rush hits). Each link is set by its subsystem once
// that subsystem is part of the module; while a link is null the world does the least its
// absence allows (no units, no terrain, nothing to draw), so the order of the calls is already
// the final one. Main thread only.
#include "core/types/MathTypes.h"

struct WorldLinks {
    // Unit registry.
    int (*unitCount)() = nullptr;
    // The local hero's world position; false when there is none.
    bool (*heroPosition)(zeph::Vector3* out) = nullptr;

    // Terrain: a terrain is loaded and its resource is ready.
    bool (*terrainReady)() = nullptr;
    // Terrain height at (x, y); false when there is none there.
    bool (*groundHeightAt)(float x, float y, float* out) = nullptr;

    // Fog of war.
    bool (*fogStateExists)() = nullptr;
    void (*visionPass)() = nullptr;
    void (*clearVisionSources)() = nullptr;

    // Per-frame world steps, in the order the world calls them.
    void (*skillTargetingUpdate)() = nullptr;
    void (*cursorHover)() = nullptr;
    void (*edgeFlashes)() = nullptr;

    // Render-started steps, in the order the world calls them.
    void (*ensureOverlay)() = nullptr;
    void (*drawHeadTops)() = nullptr;
    void (*drawDragRect)() = nullptr;
    void (*drawScreenTexts)() = nullptr;
    void (*updateRushHits)() = nullptr;
    void (*drawUnitBoxes)() = nullptr;
    void (*updateRangeCircle)() = nullptr;
    void (*drawMousePos)() = nullptr;
    void (*drawHitBoxOverlay)() = nullptr;

    // Settings hand-over.
    void (*setCameraRange)(float minValue, float maxValue) = nullptr;
    void (*loadRoleInfo)() = nullptr;
    void (*createRangeCircles)() = nullptr;
    void (*loadSimpleSkills)() = nullptr;
    void (*clearContinueEffects)() = nullptr;

    // The singletons the world deletes when it goes, in this order.
    void (*deleteHeadTops)() = nullptr;
    void (*deleteSkillTargeting)() = nullptr;
    void (*deleteCursorController)() = nullptr;
    void (*deleteRoleInfo)() = nullptr;
    void (*deleteFogManager)() = nullptr;
    void (*deleteRushHits)() = nullptr;
};

// The module's one set of links.
WorldLinks& GetWorldLinks();
