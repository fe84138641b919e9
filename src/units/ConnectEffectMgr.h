#pragma once
// Connect beams: the scripts name a chain of units, and one beam effect is placed between each
// two consecutive units of it, raised by 50 over the first and stretched to the second. The
// beams are not kept; each lives as long as its effect plays. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

class CConnectEffectMgr {
public:
    // Created on first use; it lives until the module is unloaded.
    static CConnectEffectMgr* GetInstance();

    // Forgets the key's chain; beams already drawn stay in the scene.
    void Remove(uint64_t key);
    // Appends the id to the key's chain when a unit has it.
    void AddUnit(uint64_t key, uint64_t unitId);
    // One beam for each consecutive pair of the chain whose two units exist. A length of 0
    // leaves the beams unstretched.
    void Draw(uint64_t key, const char* effectName, int length) const;

    const std::vector<uint64_t>* GetChain(uint64_t key) const;

private:
    std::map<uint64_t, std::vector<uint64_t>> m_mapChains;
};
