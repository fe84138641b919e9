#pragma once
// A unit's skeleton by model key and its animations by (model key, action id), from the plain
// text files of the pack folder "data/engine": "body.ini" (model key -> skeleton id, held by the
// configuration itself), "bodymotion.ini", "motion.ini", "skeleton.ini" and "bodyani.ini".
// Model key = (role variable 1) * 1000 + (role variable 101).
#include <cstdint>
#include <map>

#include "core/IniFile.h"
#include "types/EngineString.h"
#include "types/Referenced.h"
#include "types/Stream.h"

namespace zeph {
class Skeleton;
class Animation;
}  // namespace zeph

class CRoleModelConfig : public IniFile {
public:
    // Reads one file of the configuration's folder; null when it is missing.
    using FileReader = ref_ptr<FileMemStream> (*)(const char* name);

    static CRoleModelConfig* GetInstance();
    static void DestroyInstance();

    CRoleModelConfig() = default;

    // The five files through the reader (the engine pack folder when null). Stops at the first
    // map file that cannot be read and returns false; what was read so far stays.
    bool Load(FileReader reader = nullptr);

    ref_ptr<zeph::Skeleton> GetSkeleton(int modelKey);
    ref_ptr<zeph::Animation> GetAnimation(int modelKey, int actionId) const;

    // Empties the engine's animation data and path pool, reloads them from "TransformPath.xml",
    // "FloatPath.xml" and "ani.xml", and reads "bodyani.ini" again; its result.
    bool ReloadAnimationData(FileReader reader = nullptr);

    // (modelKey / 1000) * 1000000 + actionId in 32-bit arithmetic, widened with its sign.
    static int64_t ActionKey(int modelKey, int actionId);
    // The "body.ini" section of a model key: decimal, left-padded with "0" to six characters.
    static String BodySectionName(int modelKey);
    // Skeleton id of the model key's "body.ini" section; 0 when the section or key is missing.
    int GetSkeletonId(int modelKey) const;

    const std::map<int64_t, String>& GetBodyMotions() const { return m_mapBodyMotion; }
    const std::map<int64_t, String>& GetBodyAnis() const { return m_mapBodyAni; }
    const std::map<int64_t, String>& GetMotions() const { return m_mapMotion; }
    const std::map<int64_t, String>& GetSkeletons() const { return m_mapSkeleton; }

    // Reads "key=value" lines into the map: a line of exactly two fields sets the entry of its
    // first field read as a signed 64-bit number; any other line is ignored.
    static void ReadMapStream(Stream& stream, std::map<int64_t, String>& map);

private:
    bool ReadMapFile(FileReader reader, const char* name, std::map<int64_t, String>& map);

    std::map<int64_t, String> m_mapBodyMotion;
    std::map<int64_t, String> m_mapBodyAni;
    std::map<int64_t, String> m_mapMotion;
    std::map<int64_t, String> m_mapSkeleton;
};

// The deferred initialisation's load of the shared configuration.
bool LoadRoleModelConfig();

// Replaces the engine's animation data and path pool with "TransformPath.xml", "FloatPath.xml"
// and "ani.xml" of "data/engine": at start-up beside the configuration, and on every reload.
// False when one of them could not be loaded; the others are loaded all the same.
bool LoadAnimationData();
