#pragma once
// Joins the fog of war to the world: the world's fog steps and what the vision collection reads
// of the world (observer flag, game mode, role ranges, terrain, ground snap). Called at start-up.
void LinkFogToWorld();
