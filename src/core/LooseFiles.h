#pragma once
// The host's start-up choice of where data files come from, read by every loader.
// true: data files are read from disk; false: from packs. Set by the game window's creation
// before anything is loaded; cleared by the engine's shutdown. Main thread only.
extern bool g_bLooseFiles;
