#pragma once
// A fresh work folder per test with engine data written as loose files under data/engine/, and
// the engine started on it in loose-files mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zeph.h"

namespace rolestest {

class RolesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file under the work folder's data/engine/.
    void WriteEngineFile(const std::string& name, const std::string& text);
    void WriteWorkFile(const std::string& name, const std::string& text);
    void StartEngine();
    // Advances the engine by steps frames of ms each.
    void Run(unsigned ms, int steps = 1);

    std::string m_strWork;  // ends in "/"
};

// Records what an animation callback hears, as "start:name", "end:name", ...
class RecordingCallback : public zeph::IAnimationCallback {
public:
    void OnAnimationKey(zeph::Animation* a, const char* key) override { Add("key:" + std::string(key), a); }
    void OnAnimationStart(zeph::Animation* a) override { Add("start", a); }
    void OnAnimationLoop(zeph::Animation* a) override { Add("loop", a); }
    void OnAnimationPause(zeph::Animation* a) override { Add("pause", a); }
    void OnAnimationResume(zeph::Animation* a) override { Add("resume", a); }
    void OnAnimationEnd(zeph::Animation* a) override { Add("end", a); }
    void OnAnimationStop(zeph::Animation* a) override { Add("stop", a); }

    std::vector<std::string> events;

private:
    void Add(const std::string& what, zeph::Animation* a) { events.push_back(what + ":" + a->getName()); }
};

}  // namespace rolestest
