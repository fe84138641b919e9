#pragma once
// The world's calls into subsystems that join it later (rush hits). While a link is null the
// world does the least its absence allows (nothing to draw), so the order of the calls is
// already the final one. Main thread only.
struct WorldLinks {
    // Render-started steps, in the order the world calls them.
    void (*updateRushHits)() = nullptr;

    // The singletons the world deletes when it goes, in this order.
    void (*deleteRushHits)() = nullptr;
};

// The module's one set of links.
WorldLinks& GetWorldLinks();
