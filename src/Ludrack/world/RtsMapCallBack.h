#pragma once
// The world's answer to the navigation library: lock-step frames release the parked battle frames
// and set the battle clock, walking units turn, run and glide, stopped units are put on the
// ground, notices and bytes to send are passed on. Called only from inside IRtsMap::Tick, on the
// main thread.
#include "core/ScriptEventIds.h"
#include "kqv.h"

class CRtsMapCallBack : public IRtsMapCallBack {
public:
    void OnUnitMove(int id, float x, float y, float direction, unsigned moveType) override;
    void OnUnitStop(unsigned id, float x, float y, float direction, unsigned stopType) override;
    void OnUnused1(uint32_t, uint32_t, uint32_t) override {}
    void OnNotify(int value) override;
    void OnFrame(int frame) override;
    int OnSend(const unsigned char* data, int length) override;
    void OnUnused2(uint32_t, uint32_t, uint32_t) override {}
};

