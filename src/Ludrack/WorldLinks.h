#pragma once
// The world's calls into subsystems that join it later (terrain, fog, overlay, overhead display,
// cursor, targeting, debug lines, simple skills, continuous effects, rush hits). Each link
// stands for a subsystem that is not part of the module yet; when it joins, the world calls it
// directly and its links go. While a link is null the world does the least its absence allows
// (no terrain, nothing to draw), so the order of the calls is already the final one. Main
// thread only.
struct WorldLinks {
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
    void (*createRangeCircles)() = nullptr;
    void (*loadSimpleSkills)() = nullptr;
    void (*clearContinueEffects)() = nullptr;

    // The singletons the world deletes when it goes, in this order.
    void (*deleteHeadTops)() = nullptr;
    void (*deleteSkillTargeting)() = nullptr;
    void (*deleteCursorController)() = nullptr;
    void (*deleteFogManager)() = nullptr;
    void (*deleteRushHits)() = nullptr;
};

// The module's one set of links.
WorldLinks& GetWorldLinks();
