// Engine data files in their worst shapes. A file of 10 MB of any kind is refused before it is
// parsed; just under the size limit, a skeleton that is one chain of bones, a role of many
// sockets, an animation of many keys and a configuration list of many roles are read whole and
// used. The tests' timeout bounds a hang; the chain and the sockets are measured beside plain
// files of the same size in bench/LargeInputBench.cpp.
#include "RolesFixture.h"

#include <functional>

#include "support/LargeInput.h"

using namespace zeph;

namespace rolestest {
namespace {

constexpr size_t kTenMegabytes = 10u << 20;
// Below the engine files' limit of 1 MiB, with room for a head and a last entry.
constexpr size_t kNearLimit = 1000000;

class EngineFileLargeInput : public RolesTest {
protected:
    void SetUp() override
    {
        RolesTest::SetUp();
        StartEngine();
    }
};

// Repeats piece(k) for k = 0, 1, ... while the text stays under bytes; the count comes back in count.
std::string Entries(size_t bytes, const std::function<std::string(int)>& piece, int& count)
{
    std::string text;
    for (count = 0;; ++count) {
        const std::string next = piece(count);
        if (text.size() + next.size() > bytes) return text;
        text += next;
    }
}

}  // namespace

TEST_F(EngineFileLargeInput, TenMegabytesOfAnyKindAreRefusedWithTheirLine)
{
    int unused = 0;
    const std::string manySections = Entries(kTenMegabytes, [](int k) { return "[socket s" + std::to_string(k) + "]\n"; }, unused);
    const std::string oneLongLine = "[role]\nskeleton = " + std::string(kTenMegabytes, 's') + "\n";
    const struct {
        const char* kind;
        const char* file;
        std::function<bool()> load;
    } kinds[] = {
        {"role model", "role/big.role", [] { return static_cast<bool>(CRoleComponentData::Load("role/big.role")); }},
        {"skeleton", "skeleton/big.ske", [] { return static_cast<bool>(GetSkeletonManager()->getResByUrl("skeleton/big.ske")); }},
        {"animation", "motion/big.ani", [] { return static_cast<bool>(CreateSkeAnimData("motion/big.ani", false)); }},
        {"effect", "effect/big.eff", [] { return static_cast<bool>(CreateEffect("effect/big.eff", 0, nullptr)); }},
        {"entity model", "model/big.mdl", [] { return static_cast<bool>(CreateEntity("model/big.mdl", 0, nullptr)); }},
    };
    for (const std::string* text : {&manySections, &oneLongLine}) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.kind);
            WriteEngineFile(kind.file, *text);
            ClearEngineLog();
            EXPECT_FALSE(kind.load());
            EXPECT_TRUE(EngineLogContains("file larger than 1 MiB"));
        }
        ClearEngineLog();
        EXPECT_FALSE(CRoleConfig::loadConfigListFromText(*text, "roleconfig.ini"));
        EXPECT_TRUE(EngineLogContains("engine file refused: roleconfig.ini line 0: file larger than 1 MiB"));
    }
}

TEST_F(EngineFileLargeInput, WorstShapesUnderTheLimitAreReadWhole)
{
    SCOPED_TRACE("a skeleton that is one chain of bones, each the child of the one before");
    int bones = 0;
    WriteEngineFile("skeleton/chain.ske",
                    "[skeleton]\nname = chain\n[bone b0]\noffset = 0 0 1\n" +
                        Entries(kNearLimit, [](int k) {
                            return "[bone b" + std::to_string(k + 1) + "]\nparent = b" + std::to_string(k) + "\noffset = 0 0 1\n";
                        }, bones));
    ref_ptr<Skeleton> chain = GetSkeletonManager()->getResByUrl("skeleton/chain.ske");
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->getBones().size(), static_cast<size_t>(bones) + 1);
    const int last = chain->findBone("b" + std::to_string(bones));
    ASSERT_EQ(last, bones);
    EXPECT_FLOAT_EQ(chain->getBonePosition(last).z, static_cast<float>(bones + 1)) << "every offset up the chain";
    EXPECT_FLOAT_EQ(chain->getBonePosition(0).z, 1.0f);

    SCOPED_TRACE("a role of many sockets, each on the chain's last bone");
    int sockets = 0;
    const std::string lastBone = "b" + std::to_string(bones);
    WriteEngineFile("role/sockets.role", "[role]\nskeleton = skeleton/chain.ske\n" +
                                             Entries(kNearLimit, [&](int k) {
                                                 return "[socket s" + std::to_string(k) + "]\nbone = " + lastBone + "\n";
                                             }, sockets));
    ref_ptr<CRoleComponentData> data = CRoleComponentData::Load("role/sockets.role");
    ASSERT_TRUE(data);
    ref_ptr<CRole> role = CreateRole(data.get());
    ASSERT_TRUE(role);
    EXPECT_NE(role->getSocketNode("s0"), nullptr) << "the first socket as well as the last";
    CNode* lastSocket = role->getSocketNode(("s" + std::to_string(sockets - 1)).c_str());
    ASSERT_NE(lastSocket, nullptr);
    EXPECT_FLOAT_EQ(lastSocket->GetPos().z, static_cast<float>(bones + 1));

    SCOPED_TRACE("an animation of many keys and a list of many roles");
    int keys = 0;
    WriteEngineFile("motion/keys.ani", "[animation]\nname = keys\nduration = 1000\n" +
                                           Entries(kNearLimit, [](int k) {
                                               return "[key k" + std::to_string(k) + "]\ntime = " + std::to_string(1 + k % 1000) + "\n";
                                           }, keys));
    ref_ptr<AnimData> animation = CreateSkeAnimData("motion/keys.ani", false);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->m_vKeys.size(), static_cast<size_t>(keys));
    int roles = 0;
    EXPECT_TRUE(CRoleConfig::loadConfigListFromText(
        Entries(kNearLimit, [](int k) { return "[role " + std::to_string(k + 1) + "]\nmodel = role/sockets.role\n"; }, roles),
        "roleconfig.ini"));
    EXPECT_TRUE(CRoleConfig::getRoleConfig(roles));
    CRoleConfig::clearConfigList();
}

}  // namespace rolestest

namespace rolestest {

// The animation data's XML at 10 MB: nesting past the readers' limit is refused with its line,
// a path of many keys and an index of many animations are read.
TEST_F(EngineFileLargeInput, AnimationDataNestedTooDeeplyIsRefusedAndFlatFilesRead)
{
    using gctest::Repeated;
    PathPool* paths = GetPathPool();
    AnimDataFactory* animations = GetAnimDataFactory();
    const struct {
        const char* name;
        std::string text;
        const char* line;  // null: read
    } cases[] = {
        {"opening tags only", "<Paths>" + Repeated("<Path>"), "is nested too deeply"},
        {"deep after a declaration", "<!DOCTYPE p [<!ENTITY e \"x\">]><Paths>" + Repeated("<a>"),
         "holds a document type declaration"},
        {"one path of many keys", "<Paths><Path name=\"swing\">" + Repeated("<Key time=\"5\" value=\"1 2 3\"/>") + "</Path></Paths>",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteEngineFile("TransformPath.xml", c.text);
        ClearEngineLog();
        EXPECT_EQ(paths->loadTransformPathFromFile("TransformPath.xml"), c.line == nullptr);
        if (c.line) {
            EXPECT_TRUE(EngineLogContains(c.line));
        } else {
            ASSERT_NE(paths->getTransformPath("swing"), nullptr);
            EXPECT_GT(paths->getTransformPath("swing")->size(), 50000u);
        }
        paths->clear();
    }

    EXPECT_FALSE(animations->loadFromText("<AnimationData>" + Repeated("<Animation index=\"1\">"), "ani.xml"));
    EXPECT_TRUE(EngineLogContains("ani.xml is nested too deeply"));
    std::string many = "<AnimationData>";
    uint32_t count = 0;
    while (many.size() < gctest::kLargeInputBytes)
        many += "<Animation index=\"" + std::to_string(++count) + "\" duration=\"300\"/>";
    ASSERT_TRUE(animations->loadFromText(many + "</AnimationData>", "ani.xml"));
    EXPECT_EQ(animations->getCount(), count);
    ASSERT_TRUE(animations->getAnimDataByIndex(count));
    EXPECT_EQ(animations->getAnimDataByIndex(count)->m_nDurationMs, 300u);
    animations->clear();
}

}  // namespace rolestest
