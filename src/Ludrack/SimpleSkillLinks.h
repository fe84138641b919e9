#pragma once
// Joins the simple-skill presentation to the battle dispatch: the action and damage messages of
// units that present their skills natively are played by the simple-skill manager. Called at
// start-up.
void LinkSimpleSkillsToBattle();
