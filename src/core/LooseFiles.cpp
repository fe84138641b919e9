/*
 * Holds the one loading-source flag, which starts out selecting packs.
 */
#include "core/LooseFiles.h"

bool g_bLooseFiles = false;
