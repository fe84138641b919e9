/*
 * Turns a model key, alone or with an action id, into engine objects through four number-to-text
 * maps and the inherited ini sections. Load fills these; until it has run, both getters return
 * null. A skeleton is found from the key's body section, which gives an id, and then the url
 * stored under that id. An animation needs its combined key in the body-motion map; its data then
 * comes from the engine's factory by index if the body-animation map has the key, or else from a
 * motion file.
 */
#include "units/RoleModelConfig.h"

#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/TextUtil.h"
#include "types/MathUtil.h"
#include "units/TextNumbers.h"
#include "zeph.h"

namespace {

CRoleModelConfig* g_pRoleModelConfig = nullptr;

constexpr const char* kEnginePack = "data/engine";
constexpr int kLineBuffer = 1024;

ref_ptr<FileMemStream> ReadEnginePackFile(const char* name) { return zeph::readFromPack(kEnginePack, name); }

CRoleModelConfig::FileReader OrDefault(CRoleModelConfig::FileReader reader)
{
    return reader ? reader : &ReadEnginePackFile;
}

}  // namespace

CRoleModelConfig* CRoleModelConfig::GetInstance()
{
    if (!g_pRoleModelConfig) {
        // Data texts are read in the user's locale, as the data tools wrote them. A locale the
        // environment names but the system lacks keeps the current one.
        try {
            // The global locale is process-wide, and setting a named one also switches the C
            // library's locale, so this reaches number and text handling outside this class.
            std::locale::global(std::locale(""));
        } catch (const std::runtime_error&) {
            LogPrintf(LOG_MAIN, LOG_WARN, "user locale not available; keeping the current locale");
        }
        g_pRoleModelConfig = new CRoleModelConfig();
    }
    return g_pRoleModelConfig;
}

void CRoleModelConfig::DestroyInstance()
{
    delete g_pRoleModelConfig;
    g_pRoleModelConfig = nullptr;
}

int64_t CRoleModelConfig::ActionKey(int modelKey, int actionId)
{
    // Wrapping 32-bit arithmetic, as the data tools computed it.
    const uint32_t key = static_cast<uint32_t>(modelKey / 1000) * 1000000u + static_cast<uint32_t>(actionId);
    // Key 12345 with action 7 gives 12 * 1000000 + 7 = 12000007. Key 3000000 with action 0 gives
    // 3000000000, too large for a signed 32-bit number, and comes out as -1294967296.
    return static_cast<int64_t>(static_cast<int32_t>(key));
}

String CRoleModelConfig::BodySectionName(int modelKey)
{
    std::string text = std::to_string(modelKey);
    if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
    return String(text.c_str());
}

int CRoleModelConfig::GetSkeletonId(int modelKey) const
{
    return ParseInt(GetValue(BodySectionName(modelKey), "Skeleton").c_str());
}

void CRoleModelConfig::ReadMapStream(Stream& stream, std::map<int64_t, String>& map)
{
    char line[kLineBuffer];
    while (ReadStreamLine(kLineBuffer, line, stream)) {
        std::vector<std::string> fields;
        SplitString(line, "=", fields);
        if (fields.size() != 2) continue;
        map[ParseInt64(fields[0].c_str())] = String(fields[1].c_str());
    }
}

bool CRoleModelConfig::ReadMapFile(FileReader reader, const char* name, std::map<int64_t, String>& map)
{
    ref_ptr<FileMemStream> file = reader(name);
    if (!file) return false;
    file->Rewind();
    ReadMapStream(*file, map);
    return true;
}

bool CRoleModelConfig::Load(FileReader reader)
{
    reader = OrDefault(reader);
    Clear();
    // A missing body.ini does not make the load fail: the result depends on the four map files
    // alone.
    if (ref_ptr<FileMemStream> body = reader("body.ini")) {
        body->Rewind();
        Parse(body.get());
    }
    return ReadMapFile(reader, "bodymotion.ini", m_mapBodyMotion) && ReadMapFile(reader, "motion.ini", m_mapMotion) &&
           ReadMapFile(reader, "skeleton.ini", m_mapSkeleton) && ReadMapFile(reader, "bodyani.ini", m_mapBodyAni);
}

ref_ptr<zeph::Skeleton> CRoleModelConfig::GetSkeleton(int modelKey)
{
    const int id = GetSkeletonId(modelKey);
    if (id == 0) return nullptr;
    // An id the map lacks gets an empty entry here, so this method cannot be const and the map can
    // grow.
    const String& url = m_mapSkeleton[id];
    return zeph::GetSkeletonManager()->getResByUrl(url);
}

ref_ptr<zeph::Animation> CRoleModelConfig::GetAnimation(int modelKey, int actionId) const
{
    if (modelKey <= 0) return nullptr;
    const int64_t key = ActionKey(modelKey, actionId);
    // An action missing here has no animation, even if the body-animation map lists its key.
    auto motion = m_mapBodyMotion.find(key);
    if (motion == m_mapBodyMotion.end()) return nullptr;

    ref_ptr<zeph::AnimData> data;
    auto ani = m_mapBodyAni.find(key);
    if (ani != m_mapBodyAni.end()) {
        if (ani->second.Length() < 5) return nullptr;
        // The index starts at the fifth character, so a value shorter than five has none and was
        // turned away above.
        const uint32_t index = ParseUInt(ani->second.c_str() + 4);
        data = zeph::GetAnimDataFactory()->getAnimDataByIndex(index);
    } else {
        // The body-motion value is itself a key of the motion map, whose value names the file.
        auto file = m_mapMotion.find(ParseInt64(motion->second.c_str()));
        if (file == m_mapMotion.end()) return nullptr;
        data = zeph::CreateSkeAnimData(file->second.c_str(), true);
    }
    if (!data) return nullptr;
    ref_ptr<zeph::Animation> animation = zeph::CreateAnimation(data);
    if (!animation) return nullptr;
    // Hero and creep models (below 100000) blend into each new action.
    if (modelKey / 1000 < 100) animation->setBlendTime(0.2f);
    return animation;
}

bool CRoleModelConfig::ReloadAnimationData(FileReader reader)
{
    // The indexes in bodyani.ini are looked up in the factory this call refills, so the two are
    // renewed together.
    LoadAnimationData();
    m_mapBodyAni.clear();
    return ReadMapFile(OrDefault(reader), "bodyani.ini", m_mapBodyAni);
}

bool LoadRoleModelConfig() { return CRoleModelConfig::GetInstance()->Load(); }

bool LoadAnimationData()
{
    zeph::GetAnimDataFactory()->clear();
    zeph::GetPathPool()->clear();
    const bool transform = zeph::GetPathPool()->loadTransformPathFromFile("data/engine/TransformPath.xml");
    const bool floats = zeph::GetPathPool()->loadFloatPathFromFile("data/engine/FloatPath.xml");
    const bool animations = zeph::GetAnimDataFactory()->loadFromFile("data/engine/ani.xml");
    // The three results are combined only here; chaining the calls with && would skip the later
    // files after the first failure.
    return transform && floats && animations;
}
