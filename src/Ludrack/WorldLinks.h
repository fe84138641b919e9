#pragma once
// The world's calls into subsystems it does not call directly: those that join it later (fog,
// simple skills, rush hits) and the cursor, which installs its
// links at start-up. While a link is null the world does the least
// its absence allows (nothing to draw), so the order of the calls is already the final one.
// Main thread only.
struct WorldLinks {
    // Fog of war.
    bool (*fogStateExists)() = nullptr;
    void (*visionPass)() = nullptr;
    void (*clearVisionSources)() = nullptr;

    // Per-frame world steps, in the order the world calls them.
    void (*cursorHover)() = nullptr;

    // Render-started steps, in the order the world calls them.
    void (*updateRushHits)() = nullptr;

    // Settings hand-over.
    void (*loadSimpleSkills)() = nullptr;

    // The singletons the world deletes when it goes, in this order.
    void (*deleteCursorController)() = nullptr;
    void (*deleteFogManager)() = nullptr;
    void (*deleteRushHits)() = nullptr;
};

// The module's one set of links.
WorldLinks& GetWorldLinks();
