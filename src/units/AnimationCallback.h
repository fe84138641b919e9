#pragma once
// The animation notifications of one unit: it calls the script callback record of the action
// that is playing and, when the animation ends, starts the unit's next queued action.
#include <cstdint>

#include "zeph.h"

class CAnimationCallback : public zeph::IAnimationCallback {
public:
    CAnimationCallback() = default;

    void Set(int recordId, uint64_t unitId)
    {
        m_nRecordId = recordId;
        m_nUnitId = unitId;
    }
    int GetRecordId() const { return m_nRecordId; }
    uint64_t GetUnitId() const { return m_nUnitId; }

    // Event codes handed to the script callback.
    enum { CODE_STARTED = 0, CODE_LOOPED = 1, CODE_KEY = 2, CODE_ENDED = 4 };

    void OnAnimationKey(zeph::Animation* animation, const char* keyName) override;
    void OnAnimationStart(zeph::Animation* animation) override;
    void OnAnimationLoop(zeph::Animation* animation) override;
    void OnAnimationEnd(zeph::Animation* animation) override;

private:
    int m_nRecordId = 0;
    // The whole unit id: the registry is keyed by 64 bits, and a cut id would miss units whose
    // id does not fit a signed 32-bit number.
    uint64_t m_nUnitId = 0;
};
