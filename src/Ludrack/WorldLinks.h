#pragma once
// The world's calls into subsystems that join it later (targeting, continuous effects). While a
// link is null the world does the least its absence allows (nothing to draw), so the order of the
// calls is already the final one. Main thread only.
struct WorldLinks {
    // Per-frame world steps, in the order the world calls them.
    void (*skillTargetingUpdate)() = nullptr;

    // Render-started steps, in the order the world calls them.
    void (*updateRangeCircle)() = nullptr;

    // Settings hand-over.
    void (*createRangeCircles)() = nullptr;
    void (*clearContinueEffects)() = nullptr;

    // The singletons the world deletes when it goes, in this order.
    void (*deleteSkillTargeting)() = nullptr;
};

// The module's one set of links.
WorldLinks& GetWorldLinks();
