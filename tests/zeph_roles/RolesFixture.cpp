#include "RolesFixture.h"

#include <filesystem>
#include <fstream>

namespace rolestest {

void RolesTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_strWork = std::string(GC_BINARY_DIR) + "/zeph_roles_work/" + info->test_suite_name() + "_" + info->name() + "/";
    std::filesystem::remove_all(m_strWork);
    std::filesystem::create_directories(m_strWork);
    zeph::ClearEngineLog();
}

void RolesTest::TearDown() { zeph::system_uninit(); }

void RolesTest::WriteEngineFile(const std::string& name, const std::string& text) { WriteWorkFile("data/engine/" + name, text); }

void RolesTest::WriteWorkFile(const std::string& name, const std::string& text)
{
    const std::string path = m_strWork + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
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
