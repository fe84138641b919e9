#pragma once
// Named effects the code under test can create (each a short-lived effect file in the work
// folder's engine data), and a look at the effects standing directly under the scene root.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/TestFiles.h"
#include "units/EffectConfig.h"
#include "zeph_scene.h"

namespace gctest {

// The work folder ends in "/"; the game's ini files are read from its "data/game/".
inline void DefineTestEffects(const std::string& work, std::initializer_list<const char*> names)
{
    WriteFile(work + "data/engine/fx/mark.eff", "[effect]\nlife = 500\n");
    WriteFile(work + "data/game/ini/EngineData/Effect.ini", "1=fx/mark.eff\n");
    std::string combined;
    for (const char* name : names) {
        combined += std::string("[") + name + "]\nEffectAmount=1\nEffect0=1\nOffset0=0 0 0\nScale0=1 1 1\nRotate0=0 0 0\n";
    }
    WriteFile(work + "data/game/ini/EngineData/EffectCombin.ini", combined);
    ASSERT_TRUE(LoadEffectConfig());
}

// The index-th effect directly under the scene root, in attach order; null past the last.
inline zeph::CNode* RootEffect(int index)
{
    zeph::CNode* root = zeph::GetSceneManager(0)->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        if (root->GetChild(i)->GetClassType() != zeph::NODE_CLASS_EFFECT) continue;
        if (index-- == 0) return root->GetChild(i);
    }
    return nullptr;
}

inline int RootEffectCount()
{
    int count = 0;
    while (RootEffect(count)) ++count;
    return count;
}

// The name an effect was made under.
inline std::string EffectNameOf(const zeph::CNode* effect)
{
    const zeph::Any* name = effect ? effect->GetUserData("effectName") : nullptr;
    return name ? name->getString() : std::string();
}

}  // namespace gctest
