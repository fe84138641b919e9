// The engine data files: malformed ones are refused whole with a log line; the role
// configuration list gives roles with their variables; the attribute store and loose reads.
#include "RolesFixture.h"

using namespace zeph;

namespace rolestest {
namespace {

// Each test writes small data files into the work folder, or hands text straight to a loader, then
// checks both the result and what stays behind in the engine's stores. Loaders give a null
// reference or false for a refused input. The log, the animation index and the role configuration
// map outlive a single load, so cases run in a loop clear the log first or check that the store is
// empty afterwards. Later tests cover reuse: effect files, role models and textures that are
// loaded once and shared.
class ModelFileTest : public RolesTest {};

TEST_F(ModelFileTest, MalformedRoleModelsAreRefused)
{
    StartEngine();
    const std::string longLine = "[role]\nbox = " + std::string(1100, '1') + "\n";
    // The NUL case gives its length, 20, because a plain literal would end before the NUL; those
    // 20 characters run up to and include it.
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"entry before a section", "box = 0 0 0 1 1 1\n[role]\n"},
        {"no [role] section", "[socket a]\noffset = 0 0 0\n"},
        {"line without =", "[role]\nskeleton\n"},
        {"unterminated header", "[role\n"},
        {"key twice", "[role]\nbox = 0 0 0 1 1 1\nbox = 0 0 0 1 1 1\n"},
        {"section twice", "[role]\n[role]\n"},
        {"box with five numbers", "[role]\nbox = 0 0 0 1 1\n"},
        {"box minimum above maximum", "[role]\nbox = 2 0 0 1 1 1\n"},
        {"socket offset not numbers", "[role]\n[socket a]\noffset = 1 x 2\n"},
        {"unknown key", "[role]\ncolour = red\n"},
        {"unknown section", "[role]\n[weapon]\n"},
        {"line too long", longLine},
        {"NUL byte", std::string("[role]\nskeleton = a\0b\n", 20)},
    };
    for (const Case& c : cases) {
        // Without this, the refusal logged for an earlier case would satisfy the check below,
        // since the file name is the same.
        ClearEngineLog();
        WriteEngineFile("role/bad.role", c.text);
        EXPECT_FALSE(CRoleComponentData::Load("role/bad.role")) << c.why;
        EXPECT_TRUE(EngineLogContains("engine file refused: role/bad.role")) << c.why;
    }
    // Shows what the format tolerates: both comment signs, blank lines, spaces round an entry and
    // a socket section without keys.
    WriteEngineFile("role/good.role", "; a comment\n[role]\n  box = 0 0 0 1 1 1  \n\n# another\n[socket a]\n");
    EXPECT_TRUE(CRoleComponentData::Load("role/good.role"));
    // A path that climbs out of the engine folder is refused, and so is an absolute one.
    EXPECT_FALSE(CRoleComponentData::Load("../outside.role"));
    EXPECT_FALSE(CRoleComponentData::Load("/etc/passwd"));
}

// A key given twice in a section is looked for among the section's keys: a file of many keys
// must cost what its keys do, not their number times itself (a megabyte of keys took minutes).
TEST_F(ModelFileTest, AFileOfManyKeysIsReadInOnePass)
{
    std::string text = "[role]\n";
    int keys = 0;
    while (text.size() < 1000000) text += "k" + std::to_string(keys++) + " = 1\n";
    // The parser is used directly because it accepts keys it does not know; the role loader on top
    // of it refuses them, as the "unknown key" case shows.
    CModelFile file;
    ASSERT_TRUE(file.Parse(text, "many.role"));
    ASSERT_EQ(file.GetSections().size(), 1u);
    EXPECT_EQ(file.GetSections()[0].entries.size(), static_cast<size_t>(keys));
    EXPECT_FALSE(file.Parse(text + "k0 = 2\n", "many.role")) << "the first key given again at the end";
    EXPECT_TRUE(file.Parse(text + "[other]\nk0 = 2\n", "many.role")) << "a key of another section";
}

TEST_F(ModelFileTest, MalformedAnimationEffectAndIndexFilesAreRefused)
{
    WriteEngineFile("motion/no_duration.ani", "[animation]\nname = x\n");
    WriteEngineFile("motion/zero.ani", "[animation]\nduration = 0\n");
    // The key lies 1 ms past the end of the animation, the smallest overrun in whole milliseconds.
    WriteEngineFile("motion/key_late.ani", "[animation]\nduration = 100\n[key hit]\ntime = 101\n");
    WriteEngineFile("motion/ok.ani", "[animation]\nduration = 100\n");
    WriteEngineFile("effect/bad.eff", "[effect]\nlife = -5\n");
    // Bone a names b before b has been read, which is enough to refuse the file and rules out
    // cycles.
    WriteEngineFile("skeleton/loop.ske", "[skeleton]\n[bone a]\nparent = b\n[bone b]\nparent = a\n");
    StartEngine();
    EXPECT_FALSE(CreateSkeAnimData("motion/no_duration.ani", false));
    EXPECT_FALSE(CreateSkeAnimData("motion/zero.ani", false));
    EXPECT_FALSE(CreateSkeAnimData("motion/key_late.ani", false));
    EXPECT_FALSE(CreateEffect("effect/bad.eff", 2, nullptr));
    EXPECT_FALSE(GetSkeletonManager()->getResByUrl("skeleton/loop.ske")) << "a parent must come first";

    AnimDataFactory* factory = GetAnimDataFactory();
    // In order: no index, an index given twice, a negative index, a duration that is no number, a
    // file that is itself refused, text cut off inside a tag, and a wrong root element.
    const char* badIndexes[] = {
        "<AnimationData><Animation name=\"a\"/></AnimationData>",
        "<AnimationData><Animation index=\"1\"/><Animation index=\"1\"/></AnimationData>",
        "<AnimationData><Animation index=\"-1\"/></AnimationData>",
        "<AnimationData><Animation index=\"2\" duration=\"abc\"/></AnimationData>",
        "<AnimationData><Animation index=\"2\" file=\"motion/zero.ani\"/></AnimationData>",
        "<AnimationData><Animation index=\"2\"",
        "<Other/>",
    };
    for (const char* text : badIndexes) {
        EXPECT_FALSE(factory->loadFromText(text, "ani.xml")) << text;
        // In the second text the first entry is valid, yet it must not stay behind when the next
        // one fails.
        EXPECT_EQ(factory->getCount(), 0u) << text;
    }
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_FALSE(factory->loadFromText(deep, "ani.xml"));

    // Three sources of a duration: the entry's own attribute, the animation file it names, and the
    // default when it has neither.
    ASSERT_TRUE(factory->loadFromText("<AnimationData><Animation index=\"7\" name=\"hit\" duration=\"600\"/>"
                                      "<Animation index=\"8\" file=\"motion/ok.ani\"/><Animation index=\"9\"/></AnimationData>",
                                      "ani.xml"));
    EXPECT_EQ(factory->getAnimDataByIndex(7)->m_nDurationMs, 600u);
    EXPECT_EQ(factory->getAnimDataByIndex(8)->m_nDurationMs, 100u);
    EXPECT_EQ(factory->getAnimDataByIndex(9)->m_nDurationMs, AnimData::kDefaultDurationMs);
    EXPECT_FALSE(factory->getAnimDataByIndex(10));
}

// Animation data may nest 8 deep; a declaration in front must not hide deeper nesting.
TEST_F(ModelFileTest, AnimationDataNestedTooDeeplyIsRefusedWhateverPrecedesIt)
{
    // The root counts as the first level and the loop adds depth - 1 more: nested(8) is the root
    // and seven x elements. The Animation entry sits beside them, so the text that loads holds
    // real data.
    const auto nested = [](int depth) {
        std::string open = "<AnimationData><Animation index=\"1\"/>", close = "</AnimationData>";
        for (int i = 1; i < depth; ++i) {
            open += "<x>";
            close = "</x>" + close;
        }
        return open + close;
    };
    struct Case {
        std::string text;
        bool loads;
    } cases[] = {
        {nested(8), true},
        {nested(10), false},
        {"<!DOCTYPE[>" + nested(10), false},
    };
    AnimDataFactory* factory = GetAnimDataFactory();
    for (const Case& c : cases) EXPECT_EQ(factory->loadFromText(c.text, "ani.xml"), c.loads) << c.text;
}

// Effects made many times a frame read their file once a session: a failed file is read
// again, and the next session reads what the file holds then.
TEST_F(ModelFileTest, EffectFilesAreReadOncePerSession)
{
    WriteEngineFile("effect/trail.eff", "[effect]\nlife = -5\n");
    StartEngine();
    EXPECT_FALSE(CreateEffect("effect/trail.eff", 0, nullptr));
    // The refusal above must not be remembered, or this corrected file would never be read.
    WriteEngineFile("effect/trail.eff", "[effect]\nlife = 200\nbox = 0 0 0 1 2 3\n");
    ref_ptr<CEffect> first = CreateEffect("effect/trail.eff", 0, nullptr);
    ASSERT_TRUE(first);
    // Changes the file behind the engine's back: the second effect must still show life 200 and
    // the box of the earlier text.
    WriteEngineFile("effect/trail.eff", "[effect]\nlife = 300\nloops = 2\n");
    ref_ptr<CEffect> second = CreateEffect("effect/trail.eff", 0, nullptr);
    ASSERT_TRUE(second);
    // What is shared is the file's content; each call still makes an effect of its own.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->GetLife(), 200u);
    EXPECT_EQ(second->GetBoundingBox().getMaximum(), Vector3(1, 2, 3));
    EXPECT_TRUE(second->isReady());

    // Ending the session drops the remembered content, so the next effect has life 300.
    zeph::system_uninit();
    StartEngine();
    ref_ptr<CEffect> next = CreateEffect("effect/trail.eff", 0, nullptr);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->GetLife(), 300u);
    EXPECT_EQ(next->GetFileLoops(), 2);
}

TEST_F(ModelFileTest, RoleConfigurationListGivesRolesAndVariables)
{
    WriteEngineFile("role/hero.role", "[role]\nbox = 0 0 0 1 1 2\n[socket v_hit]\noffset = 0 0 1\n");
    // Role 102 names a model that does not exist. The list loads all the same; the lack shows only
    // when the component data is asked for.
    WriteEngineFile("roleconfig.ini",
                    "[role 101]\nmodel = role/hero.role\n[role 102]\nmodel = role/missing.role\n"
                    "[config 5001]\nrole = 101\nvar.1 = 1\nvar.101 = 2\n");
    StartEngine();  // loads the list
    ASSERT_EQ(CRoleConfig::m_mapRoleConfig.count(5001), 1u);
    // The count checked above matters, since operator[] would insert an empty entry for a missing
    // key. The reference points into the map and must not be used after the reloads at the end of
    // this test, which empty it.
    const RoleConfigItem& item = CRoleConfig::m_mapRoleConfig[5001];
    EXPECT_EQ(item.nRoleConfigId, 101);
    EXPECT_EQ(item.vVars, (std::vector<std::pair<int, int>>{{1, 1}, {101, 2}}));

    ref_ptr<CRoleConfig> config = CRoleConfig::getRoleConfig(101);
    ASSERT_TRUE(config);
    ref_ptr<CRoleComponentData> data = config->getMainComponentData();
    ASSERT_TRUE(data);
    EXPECT_EQ(config->getMainComponentData().get(), data.get()) << "loaded once";
    EXPECT_FALSE(CRoleConfig::getRoleConfig(102)->getMainComponentData());
    EXPECT_FALSE(CRoleConfig::getRoleConfig(999));

    // A role made from it: variables, attributes, and the resource notification on its first frame.
    struct Role : CRole {
        using CRole::CRole;
        // Counts the notification and passes it on, so the role behaves as a plain CRole.
        bool childResFinish() override
        {
            ++finished;
            return CRole::childResFinish();
        }
        int finished = 0;
    };
    ref_ptr<Role> role(new Role(data.get()));
    for (const auto& [key, value] : item.vVars) role->SetVarInfo(key, value);
    // Checks both variables in one number: 1 * 1000 + 2.
    EXPECT_EQ(role->GetVarInfo(1) * 1000 + role->GetVarInfo(101), 1002);
    EXPECT_EQ(role->GetVarInfo(7), 0);
    EXPECT_TRUE(role->getSocketNode("v_hit"));
    GetSceneManager(0)->GetRootNode()->AddChild(role.get());
    EXPECT_EQ(role->finished, 0);
    // Two frames, so that a notification repeated on the second would raise the count to 2.
    Run(16, 2);
    EXPECT_EQ(role->finished, 1);

    // An attribute that was never set still gives an entry that can be read, with type none and
    // value 0.
    EXPECT_EQ(role->GetInfo(2202)->type, DATA_TYPE_NONE);
    EXPECT_EQ(role->GetInfo(2202)->nValue, 0);
    role->SetInfo(2202, 1);
    EXPECT_EQ(role->GetInfo(2202)->type, DATA_TYPE_INT);
    EXPECT_EQ(role->GetInfo(2202)->nValue, 1);
    role->SetInfo(1408, "name");
    EXPECT_STREQ(role->GetInfo(1408)->pText, "name");

    // A malformed list is refused whole.
    const char* bad[] = {"[config 1]\nvar.1 = 2\n", "[config x]\nrole = 1\n", "[role 1]\n", "[config 1]\nrole = 1\nvar.a = 2\n"};
    // A config without a role, an id that is no number, a role without a model and a variable key
    // that is no number.
    for (const char* text : bad) {
        EXPECT_FALSE(CRoleConfig::loadConfigListFromText(text, "roleconfig.ini")) << text;
        // The list loaded at the start goes too: a refused list leaves no older entries in place.
        EXPECT_TRUE(CRoleConfig::m_mapRoleConfig.empty()) << text;
    }
}

TEST_F(ModelFileTest, LooseFilesAndTexturesComeFromTheWorkFolder)
{
    WriteEngineFile("body.ini", "[001001]\nSkeleton=3\n");
    WriteWorkFile("data/ui/Imageset/Petrochemical.dds", "dds");
    StartEngine();
    ref_ptr<FileMemStream> body = readFromPack("data/engine", "body.ini");
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->Data(), static_cast<size_t>(body->Size())), "[001001]\nSkeleton=3\n");
    // The path leads back to the file just read, so it is refused for its ".." and not because
    // nothing is there.
    EXPECT_FALSE(readFromPack("data/engine", "../engine/body.ini"));

    ref_ptr<CTexture> stone = CreateTexture("data//ui//Imageset//Petrochemical.dds", TEXTURE_FILE, false);
    EXPECT_TRUE(stone->isReady());
    // Single and double slashes name the same texture, and a second request returns the object
    // already made.
    EXPECT_EQ(CreateTexture("data/ui/Imageset/Petrochemical.dds", TEXTURE_FILE, false).get(), stone.get());
    // A missing file still gives a texture object, one that is not ready, so callers test isReady
    // and not the pointer.
    EXPECT_FALSE(CreateTexture("data/ui/none.dds", TEXTURE_FILE, false)->isReady());
    EXPECT_TRUE(stone->setAttribute(TEXTURE_ATTR_ADDRESS, 2));
    // An unknown attribute is refused and leaves the address value at 2.
    EXPECT_FALSE(stone->setAttribute(7, 1));
    EXPECT_EQ(stone->getAttribute(TEXTURE_ATTR_ADDRESS), 2);
}

}  // namespace
}  // namespace rolestest
