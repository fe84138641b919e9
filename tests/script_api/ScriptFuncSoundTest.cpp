// The listener placed along the camera's view, and the simple-skill sound settings.
#include <string>

#include "Ludrack/skills/SimpleSkillMgr.h"
#include "ScriptApiFixture.h"
#include "types/EngineString.h"
#include "support/TestFiles.h"
#include "zeph.h"

namespace {

class ScriptFuncSound : public ScriptApiFixture {
protected:
    void TearDown() override
    {
        // The skill manager is a singleton, so a volume or open flag set by one test would
        // otherwise still be there for the next.
        CSimpleSkillMgr::DestroyInstance();
        ScriptApiFixture::TearDown();
    }
};

TEST_F(ScriptFuncSound, ListenerHangsBelowTheEyeAlongTheView)
{
    EXPECT_TRUE(Run("SetSoundListenerPos(10)")) << "no engine, no camera: nothing " << m_strError;
    const std::string work = gctest::FreshTestFolder(GC_BINARY_DIR "/script_sound_work");
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(work.c_str()), "engine", nullptr,
                                  true, false, 0));
    zeph::CCamera* camera = zeph::GetCamera(0);
    ASSERT_NE(camera, nullptr);
    // From (1, 1, 1) to (4, 5, 1) the view runs (3, 4, 0), length 5, so its unit vector is (0.6,
    // 0.8, 0). Ten units along it give the (6, 8, 0) expected below. The eye's own position is not
    // added, because the listener is a child of the eye node.
    camera->GetEyeNode()->SetPos(1, 1, 1);
    camera->GetAtNode()->SetPos(4, 5, 1);
    zeph::CSoundListener* listener = zeph::GetSoundListener();
    ASSERT_NE(listener, nullptr);
    const zeph::Vector3 before = listener->GetPos();
    EXPECT_TRUE(Run("SetSoundListenerPos('x')"));
    EXPECT_EQ(listener->GetPos(), before) << "a number only";
    EXPECT_TRUE(Run("SetSoundListenerPos(10)"));
    EXPECT_EQ(listener->GetParent(), camera->GetEyeNode());
    EXPECT_FLOAT_EQ(listener->GetPos().x, 6.0f);
    EXPECT_FLOAT_EQ(listener->GetPos().y, 8.0f);
    EXPECT_FLOAT_EQ(listener->GetPos().z, 0.0f);
    zeph::system_uninit();
}

TEST_F(ScriptFuncSound, SimpleSkillSoundsTakeNumbersOnly)
{
    CSimpleSkillMgr* skills = CSimpleSkillMgr::GetInstance();
    ASSERT_TRUE(Run("SetSimpleSkillVolume(0.25) SetSimpleSkillVolume('loud')")) << m_strError;
    EXPECT_FLOAT_EQ(skills->GetSoundVolume(), 0.25f);
    // The rows run in order on one manager. 0.5 counts as zero and leaves the sound closed, while
    // -2 opens it, as a whole number other than zero does. The 0 then closes it again, and the
    // table must not open it.
    const struct {
        const char* call;
        bool open;
    } cases[] = {
        {"SetSimpleSkillSoundOpen(0.5)", false},
        {"SetSimpleSkillSoundOpen(-2)", true},
        {"SetSimpleSkillSoundOpen(0)", false},
        {"SetSimpleSkillSoundOpen({})", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Run(c.call)) << m_strError;
        EXPECT_EQ(skills->IsSoundOpen(), c.open) << c.call;
    }
}

}  // namespace
