/*
 * Loads animation data, key paths and skeletons from engine files and plays animations over time.
 * Loaders build their result aside and publish it only when the whole file is valid, so a refused
 * file leaves the earlier contents in place. AnimData comes from a model file or an XML index and
 * is shared by the Animation objects made from it. Each Animation then moves through start,
 * advance and its end or stop, and reports to its callback on the way.
 */
#include "zeph_animation.h"
#include "zeph_number.h"

#include <unordered_map>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "zeph_log.h"
#include "zeph_model_file.h"
#include "zeph_xml.h"

namespace zeph {
namespace {
// One day is 86,400,000 ms, which fits the unsigned fields that durations and key times are cast
// to.
constexpr long long kMaxDurationMs = 24LL * 3600 * 1000;

// These files need two levels of XML nesting.
constexpr int kMaxXmlDepth = 8;

bool ReadEngineText(const char* file, std::string& text)
{
    ref_ptr<FileMemStream> data = ReadEngineFile(file ? file : "");
    if (!data) {
        EngineLog("engine file not found: %s", file ? file : "(null)");
        return false;
    }
    text.assign(data->Data(), static_cast<size_t>(data->Size()));
    return true;
}

bool ParseUnsigned(const char* text, long long maximum, long long& out)
{
    // Empty text must be refused here, because strtoll would leave end at the terminator and it
    // would pass as 0.
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text must be a number: 12 passes, while 12ms, -1 and anything above the maximum
    // fail. out is written only on success.
    if (*end != '\0' || errno == ERANGE || v < 0 || v > maximum) return false;
    out = v;
    return true;
}

const char* Attr(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* a = node->first_attribute(name);
    return a ? a->value() : nullptr;
}

bool ParseXml(const std::string& text, const std::string& fileName, std::vector<char>& buffer,
              rapidxml::xml_document<>& doc)
{
    return ParseXmlText(text.data(), text.size(), kMaxXmlDepth, "engine file", fileName, buffer, doc);
}

// The [animation] section must give a duration; loops and name are optional. Each section whose
// name starts with "key " adds a key point, and one bad key refuses the whole file.
ref_ptr<AnimData> ParseAnimFile(const CModelFile& file)
{
    const CModelFile::Section* head = file.FindSection("animation");
    if (!head) {
        EngineLog("engine file refused: %s has no [animation] section", file.GetFileName().c_str());
        return nullptr;
    }
    ref_ptr<AnimData> data(new AnimData());
    data->m_strFile = file.GetFileName();
    long long n = 0;
    const CModelFile::Entry* duration = head->find("duration");
    if (!duration) {
        EngineLog("engine file refused: %s has no duration", file.GetFileName().c_str());
        return nullptr;
    }
    if (!ParseModelInt(file, *duration, 1, kMaxDurationMs, n)) return nullptr;
    data->m_nDurationMs = static_cast<unsigned>(n);
    if (const CModelFile::Entry* loops = head->find("loops")) {
        if (!ParseModelInt(file, *loops, 0, 0xFFFFFFFFLL, n)) return nullptr;
        data->m_nLoops = static_cast<unsigned>(n);
    }
    if (const CModelFile::Entry* name = head->find("name")) data->m_strName = name->value;
    for (const CModelFile::Section& s : file.GetSections()) {
        // The prefix is four characters long, so a section "key hit" makes a key point named hit.
        if (s.name.compare(0, 4, "key ") != 0) continue;
        const CModelFile::Entry* time = s.find("time");
        if (!time) {
            EngineLog("engine file refused: %s [%s] has no time", file.GetFileName().c_str(), s.name.c_str());
            return nullptr;
        }
        // A key time runs from 1 to the duration because advance fires keys after the start of a
        // range up to and including its end; a key at 0 would never fire.
        if (!ParseModelInt(file, *time, 1, data->m_nDurationMs, n)) return nullptr;
        data->m_vKeys.push_back({s.name.substr(4), static_cast<unsigned>(n)});
    }
    // Stable, so keys with the same time fire in file order.
    std::stable_sort(data->m_vKeys.begin(), data->m_vKeys.end(),
                     [](const AnimData::Key& a, const AnimData::Key& b) { return a.timeMs < b.timeMs; });
    return data;
}

std::map<std::string, ref_ptr<AnimData>>& AnimCache()
{
    static std::map<std::string, ref_ptr<AnimData>> cache;
    return cache;
}
}  // namespace

// ---- animation data -------------------------------------------------------------------------

ref_ptr<AnimData> CreateSkeAnimData(const char* file, bool cache)
{
    // The normalised name is both the cache key and the name that is loaded, so spellings that
    // normalise alike share one entry.
    const std::string name = EngineFileName(file ? file : "");
    if (name.empty()) {
        EngineLog("animation refused: bad file name \"%s\"", file ? file : "(null)");
        return nullptr;
    }
    auto it = AnimCache().find(name);
    // The cache is consulted whatever the flag says; the flag only decides whether a new load is
    // stored.
    if (it != AnimCache().end()) return it->second;
    CModelFile model;
    if (!model.Load(name)) return nullptr;
    ref_ptr<AnimData> data = ParseAnimFile(model);
    // Failures are not stored, so the next call reads the file again.
    if (data && cache) AnimCache()[name] = data;
    return data;
}

// Data still held by a ref_ptr elsewhere lives on; only later requests load afresh.
void ClearSkeAnimDataCache() { AnimCache().clear(); }

ref_ptr<AnimData> AnimDataFactory::getAnimDataByIndex(uint32_t index) const
{
    auto it = m_mapData.find(index);
    return it == m_mapData.end() ? nullptr : it->second;
}

bool AnimDataFactory::loadFromFile(const char* file)
{
    std::string text;
    if (!ReadEngineText(file, text)) return false;
    return loadFromText(text, file);
}

// Adds the animations of one index file to the factory, all or none. An entry either names an
// animation file or describes a simple animation in its own attributes.
bool AnimDataFactory::loadFromText(const std::string& text, const std::string& fileName)
{
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!ParseXml(text, fileName, buffer, doc)) return false;
    rapidxml::xml_node<>* root = doc.first_node("AnimationData");
    if (!root) {
        EngineLog("engine file refused: %s has no AnimationData element", fileName.c_str());
        return false;
    }
    std::map<uint32_t, ref_ptr<AnimData>> loaded;
    for (rapidxml::xml_node<>* n = root->first_node("Animation"); n; n = n->next_sibling("Animation")) {
        long long index = 0;
        if (!ParseUnsigned(Attr(n, "index"), 0xFFFFFFFFLL, index)) {
            EngineLog("engine file refused: %s has an animation without a valid index", fileName.c_str());
            return false;
        }
        // A repeat within this file is an error, while an index known from an earlier file is
        // replaced at the end.
        if (loaded.count(static_cast<uint32_t>(index))) {
            EngineLog("engine file refused: %s lists index %lld twice", fileName.c_str(), index);
            return false;
        }
        ref_ptr<AnimData> data;
        // With a file attribute, the entry's name, duration and loops are not read.
        if (const char* file = Attr(n, "file")) {
            data = CreateSkeAnimData(file, true);
            if (!data) {
                EngineLog("engine file refused: %s index %lld names a bad file", fileName.c_str(), index);
                return false;
            }
        } else {
            // Animations described inline have no key points, and a missing duration or loops
            // keeps the default of AnimData.
            data = new AnimData();
            data->m_strFile = fileName;
            if (const char* name = Attr(n, "name")) data->m_strName = name;
            long long v = 0;
            if (const char* d = Attr(n, "duration")) {
                // ParseUnsigned accepts 0, so a zero duration has to be refused separately.
                if (!ParseUnsigned(d, kMaxDurationMs, v) || v == 0) {
                    EngineLog("engine file refused: %s index %lld has a bad duration", fileName.c_str(), index);
                    return false;
                }
                data->m_nDurationMs = static_cast<unsigned>(v);
            }
            if (const char* l = Attr(n, "loops")) {
                if (!ParseUnsigned(l, 0xFFFFFFFFLL, v)) {
                    EngineLog("engine file refused: %s index %lld has bad loops", fileName.c_str(), index);
                    return false;
                }
                data->m_nLoops = static_cast<unsigned>(v);
            }
        }
        loaded[static_cast<uint32_t>(index)] = data;
    }
    // Reached only when every entry was valid; animations under other indices stay.
    for (auto& [index, data] : loaded) m_mapData[index] = data;
    return true;
}

AnimDataFactory* GetAnimDataFactory()
{
    static AnimDataFactory factory;
    return &factory;
}

// ---- paths ----------------------------------------------------------------------------------

namespace {
// Shared by both path kinds: the caller's parse function fills only the key's value, and the time
// is handled here. One bad path or key refuses the file.
template <class Key, class Parse>
bool LoadPaths(const char* file, std::map<std::string, std::vector<Key>>& out, Parse parse)
{
    std::string text;
    if (!ReadEngineText(file, text)) return false;
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!ParseXml(text, file, buffer, doc)) return false;
    rapidxml::xml_node<>* root = doc.first_node("Paths");
    if (!root) {
        EngineLog("engine file refused: %s has no Paths element", file);
        return false;
    }
    std::map<std::string, std::vector<Key>> loaded;
    for (rapidxml::xml_node<>* p = root->first_node("Path"); p; p = p->next_sibling("Path")) {
        const char* name = Attr(p, "name");
        if (!name || !*name || loaded.count(name)) {
            EngineLog("engine file refused: %s has a path without a name or a repeated name", file);
            return false;
        }
        // The entry is made before any key is read, so a path without keys is kept as an empty
        // list.
        std::vector<Key>& keys = loaded[name];
        for (rapidxml::xml_node<>* k = p->first_node("Key"); k; k = k->next_sibling("Key")) {
            long long time = 0;
            Key key{};
            if (!ParseUnsigned(Attr(k, "time"), kMaxDurationMs, time) || !parse(Attr(k, "value"), key)) {
                EngineLog("engine file refused: %s path %s has a bad key", file, name);
                return false;
            }
            key.timeMs = static_cast<unsigned>(time);
            // Keys stay in file order; their times are not compared or sorted here.
            keys.push_back(key);
        }
    }
    // Paths of the same name are replaced, the others remain.
    for (auto& [name, keys] : loaded) out[name] = std::move(keys);
    return true;
}

// Needs exactly count numbers separated by white space: for a count of 3, "1 2" and "1 2 3 4" both
// fail. out may be partly written on failure.
bool ParseFloatsText(const char* text, float* out, int count)
{
    if (!text) return false;
    std::istringstream in(text);
    std::string field;
    int n = 0;
    while (in >> field) {
        // The count is tested first, so a surplus field never writes past the end of out.
        if (n == count || !zeph::ParseFiniteFloat(field, out[n])) return false;
        ++n;
    }
    return n == count;
}
}  // namespace

bool PathPool::loadTransformPathFromFile(const char* file)
{
    return LoadPaths(file, m_mapTransform, [](const char* text, TransformKey& key) {
        float v[3];
        if (!ParseFloatsText(text, v, 3)) return false;
        key.value = Vector3(v[0], v[1], v[2]);
        return true;
    });
}

bool PathPool::loadFloatPathFromFile(const char* file)
{
    return LoadPaths(file, m_mapFloat, [](const char* text, FloatKey& key) { return ParseFloatsText(text, &key.value, 1); });
}

// The pointer leads into the pool and is valid until clear; loading the same name again changes
// what it shows.
const std::vector<PathPool::TransformKey>* PathPool::getTransformPath(const std::string& name) const
{
    auto it = m_mapTransform.find(name);
    return it == m_mapTransform.end() ? nullptr : &it->second;
}

const std::vector<PathPool::FloatKey>* PathPool::getFloatPath(const std::string& name) const
{
    auto it = m_mapFloat.find(name);
    return it == m_mapFloat.end() ? nullptr : &it->second;
}

void PathPool::clear()
{
    m_mapTransform.clear();
    m_mapFloat.clear();
}

PathPool* GetPathPool()
{
    static PathPool pool;
    return &pool;
}

// ---- animation ------------------------------------------------------------------------------

Animation::Animation(const ref_ptr<AnimData>& data) : m_pData(data), m_nLoops(data->m_nLoops) {}

// The callback hears of a new loop count only while the animation is started and not ended; the
// value is stored in any case.
void Animation::setLoops(uint32_t loops)
{
    if (loops == m_nLoops) return;
    m_nLoops = loops;
    if (m_bStarted && !m_bEnded && m_pCallback) m_pCallback->OnAnimationLoops(this);
}

void Animation::setPlaybackSpeed(float speed)
{
    // Speed 0 is valid and holds the time still without the paused state. NaN fails the negated
    // comparison.
    if (!(speed >= 0.0f) || !std::isfinite(speed)) {
        EngineLog("animation speed refused: %g", static_cast<double>(speed));
        return;
    }
    // A frame's time times the speed counts the passes of a frame; without a bound a script's
    // speed makes that count too large for any integer.
    if (speed > kMaxPlaybackSpeed) {
        EngineLog("animation speed %g clamped to %g", static_cast<double>(speed), static_cast<double>(kMaxPlaybackSpeed));
        speed = kMaxPlaybackSpeed;
    }
    // Compared after clamping, so repeating a too large speed does not notify the callback again.
    if (speed == m_fSpeed) return;
    m_fSpeed = speed;
    if (m_bStarted && !m_bEnded && m_pCallback) m_pCallback->OnAnimationSpeed(this);
}

// Works in any state, even before start, and notifies once per change.
void Animation::pause()
{
    if (m_bPaused) return;
    m_bPaused = true;
    if (m_pCallback) m_pCallback->OnAnimationPause(this);
}

// Only lifts a pause; start is what begins playback.
void Animation::play()
{
    if (!m_bPaused) return;
    m_bPaused = false;
    if (m_pCallback) m_pCallback->OnAnimationResume(this);
}

void Animation::start()
{
    // Rewinds fully but leaves the paused flag, so a paused animation stays still until play.
    // After stop the callback is gone, and a restart reports nothing unless one is set again.
    m_bStarted = true;
    m_bEnded = false;
    m_bStopped = false;
    m_dTime = 0;
    m_nPlaysDone = 0;
    if (m_pCallback) m_pCallback->OnAnimationStart(this);
}

void Animation::stop()
{
    if (m_bStopped) return;
    m_bStopped = true;
    IAnimationCallback* callback = m_pCallback;
    // Cleared before the last call, so nothing is reported after OnAnimationStop, even if the
    // handler calls back into this object.
    m_pCallback = nullptr;
    // An animation that never started or has already ended stops without a report.
    if (!m_bEnded && m_bStarted && callback) callback->OnAnimationStop(this);
}

// Moves time on and reports the key points, loops and end it passes. With duration 1000, time 900,
// speed 1 and 2300 ms elapsed, after is 3200: three wraps and a new time of 200. The keys in 900
// to 1000 fire, then one loop report, then the keys up to 200.
void Animation::advance(unsigned elapsedMs)
{
    if (!m_bStarted || m_bStopped || m_bPaused || m_bEnded) return;
    const ref_ptr<Animation> keep(refCount() > 0 ? this : nullptr);  // a callback may drop the skin's hold
    // At least 1, so the division below never divides by zero.
    const double duration = std::max(1u, m_pData->m_nDurationMs);
    const double before = m_dTime;
    double after = before + static_cast<double>(elapsedMs) * m_fSpeed;
    uint64_t wraps = static_cast<uint64_t>(after / duration);
    bool ended = false;
    if (!isEndless()) {
        const uint64_t left = m_nLoops - m_nPlaysDone;  // at least 1 while not ended
        if (wraps >= left) {
            ended = true;
            // Time beyond the last pass is dropped: with one pass left, four wraps count as one
            // and the animation ends.
            wraps = left;
        }
    }
    // New state first, so that callbacks see where the animation is.
    if (ended) {
        m_nPlaysDone = m_nLoops;
        // An ended animation stands at its full duration, not back at 0.
        m_dTime = duration;
        m_bEnded = true;
    } else {
        const uint64_t done = static_cast<uint64_t>(m_nPlaysDone) + wraps;
        // The count stops at 0xFFFFFFFE, since an animation without an end would otherwise run it
        // round to 0.
        m_nPlaysDone = static_cast<uint32_t>(std::min<uint64_t>(done, 0xFFFFFFFEu));
        m_dTime = after - static_cast<double>(wraps) * duration;
    }
    const bool wrapped = wraps > 0;
    // Key points: the rest of the pass that was under way, then (after a wrap) the new pass.
    auto fireKeys = [this](double from, double to) {
        for (const AnimData::Key& key : m_pData->m_vKeys) {
            // The start is excluded and the end included, so a key on the border of two frames
            // fires once.
            if (key.timeMs > from && key.timeMs <= to) {
                // Tested before every key, because the handler of the one before may have stopped
                // the animation.
                if (!m_pCallback || m_bStopped) return false;
                m_pCallback->OnAnimationKey(this, key.name.c_str());
            }
        }
        return !m_bStopped;
    };
    // When the end was reached, wraps is at least 1, so the keys up to the full duration fire
    // before the end report.
    if (!fireKeys(before, wrapped ? duration : m_dTime)) return;
    if (ended) {
        if (m_pCallback) m_pCallback->OnAnimationEnd(this);
        return;
    }
    if (wrapped) {
        // One report per call however many passes went by; passes skipped whole fire no keys.
        if (m_pCallback) m_pCallback->OnAnimationLoop(this);
        if (m_bStopped || m_bEnded || !m_bStarted) return;
        // If the loop handler restarted the animation, its time is 0 and this range is empty.
        fireKeys(0, m_dTime);
    }
}

ref_ptr<Animation> CreateAnimation(const ref_ptr<AnimData>& data)
{
    // Null data gives null, so a failed load can be passed straight on; the constructor reads the
    // data's loops and needs a real object.
    if (!data) return nullptr;
    return ref_ptr<Animation>(new Animation(data));
}

// ---- skeletons ------------------------------------------------------------------------------

bool Skeleton::loadFromFile()
{
    // Bones are gathered in local lists and moved into the skeleton only if all are valid. Both
    // outcomes reach finish, which sets the loaded or failed state.
    CModelFile file;
    bool ok = file.Load(m_strURL);
    const CModelFile::Section* head = ok ? file.FindSection("skeleton") : nullptr;
    if (ok && !head) {
        EngineLog("engine file refused: %s has no [skeleton] section", m_strURL.c_str());
        ok = false;
    }
    std::vector<Bone> bones;
    std::vector<Vector3> positions;
    std::unordered_map<std::string, int> index;  // bone name -> its place in bones
    if (ok) {
        if (const CModelFile::Entry* name = head->find("name")) m_strName = name->value;
        for (const CModelFile::Section& s : file.GetSections()) {
            // After the first failure the remaining sections are passed over.
            if (!ok || s.name.compare(0, 5, "bone ") != 0) continue;
            // A section "bone arm" names the bone arm; parent -1 marks a root, which is what a
            // missing or empty parent entry gives.
            Bone bone{s.name.substr(5), -1, Vector3(0, 0, 0)};
            if (const CModelFile::Entry* parent = s.find("parent"); parent && !parent->value.empty()) {
                // The index holds only bones read so far, so a bone naming itself or a later one
                // is refused and no cycle can form.
                const auto earlier = index.find(parent->value);
                if (earlier != index.end()) bone.parent = earlier->second;
                if (bone.parent < 0) {
                    EngineLog("engine file refused: %s bone %s names no earlier bone as parent", m_strURL.c_str(),
                              bone.name.c_str());
                    ok = false;
                }
            }
            if (const CModelFile::Entry* offset = s.find("offset"))
                ok = ok && ParseModelVector(file, *offset, bone.offset);
            // Parents come first, so a bone's place is its parent's plus its offset.
            positions.push_back(bone.parent < 0 ? bone.offset : positions[static_cast<size_t>(bone.parent)] + bone.offset);
            // emplace keeps the first of two equal names, so lookups and parent references find
            // that one, though both are in the bone list.
            index.emplace(bone.name, static_cast<int>(bones.size()));
            bones.push_back(bone);
        }
    }
    if (ok) {
        m_vBones = std::move(bones);
        m_vPositions = std::move(positions);
        m_mapBoneIndex = std::move(index);
    }
    finish(ok ? RES_STATE_LOADED : RES_STATE_FAILED);
    return ok;
}

int Skeleton::findBone(const std::string& name) const
{
    const auto found = m_mapBoneIndex.find(name);
    return found == m_mapBoneIndex.end() ? -1 : found->second;
}

Vector3 Skeleton::getBonePosition(int index) const
{
    // An index out of range gives the origin, and so does the -1 that findBone returns for an
    // unknown name; check the index where the difference matters.
    if (index < 0 || index >= static_cast<int>(m_vPositions.size())) return Vector3(0, 0, 0);
    return m_vPositions[static_cast<size_t>(index)];
}

ref_ptr<Skeleton> SkeletonManager::getResByUrl(const String& url) { return getResByUrl(url.c_str()); }

ref_ptr<Skeleton> SkeletonManager::getResByUrl(const char* url)
{
    if (!url || !*url) return nullptr;
    // The key is the url exactly as written, so two spellings of one file load two skeletons.
    auto it = m_mapSkeletons.find(url);
    if (it != m_mapSkeletons.end()) return it->second;
    ref_ptr<Skeleton> skeleton(new Skeleton(url));
    // A failed skeleton is not kept, so each later request tries the file again.
    if (!skeleton->loadFromFile()) return nullptr;
    m_mapSkeletons[url] = skeleton;
    return skeleton;
}

SkeletonManager* GetSkeletonManager()
{
    static SkeletonManager manager;
    return &manager;
}

ref_ptr<AnimatedSkeleton> CreateAnimatedSkeleton(const ref_ptr<Skeleton>& skeleton)
{
    if (!skeleton) return nullptr;
    return ref_ptr<AnimatedSkeleton>(new AnimatedSkeleton(skeleton));
}

}  // namespace zeph
