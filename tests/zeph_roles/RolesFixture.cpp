/*
 * Gives each test its own work folder and an empty engine log, then starts, steps and shuts down
 * the engine. Files the engine reads while starting must be written before StartEngine, and Run
 * needs a started engine.
 */
#include "RolesFixture.h"

#include "support/TestFiles.h"
#include "zeph_animation.h"

namespace rolestest {

void RolesTest::SetUp()
{
    m_strWork = gctest::FreshTestFolder(GC_BINARY_DIR "/zeph_roles_work");
    zeph::ClearEngineLog();
}

void RolesTest::TearDown()
{
    zeph::system_uninit();
    // The animation index outlives an engine session; a test's entries must not reach the next.
    zeph::GetAnimDataFactory()->clear();
}

void RolesTest::WriteEngineFile(const std::string& name, const std::string& text) { WriteWorkFile("data/engine/" + name, text); }

void RolesTest::WriteWorkFile(const std::string& name, const std::string& text)
{
    // Plain concatenation, so this relies on m_strWork ending in a slash.
    gctest::WriteFile(m_strWork + name, text);
}

void RolesTest::StartEngine()
{
    ASSERT_TRUE(zeph::system_init(nullptr, 640, 480, false, nullptr, 1, String(m_strWork.c_str()), "engine", nullptr,
                                  true, false, 0));
}

void RolesTest::Run(unsigned ms, int steps)
{
    for (int i = 0; i < steps; ++i) zeph::GetSystem()->Process(ms);
}

}  // namespace rolestest
