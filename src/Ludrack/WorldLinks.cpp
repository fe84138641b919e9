/*
 * Builds the table on first use, with every link null.
 */
#include "Ludrack/WorldLinks.h"

WorldLinks& GetWorldLinks()
{
    static WorldLinks s_Links;
    return s_Links;
}
