// Sounds: made only from files that exist, listed by the listener while they live, and every
// play recorded with what a volume control by sound type needs to read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ZephFixture.h"
#include "support/LargeInput.h"
#include "zeph_sound.h"

namespace {

// A wave file header with its byte rate and data size, and the data.
std::string Wave(uint32_t byteRate, uint32_t dataSize)
{
    // Writes the lowest byte first, as wave files need: 2400 is 0x960 and becomes 60 09 00 00. The
    // conversion to char drops the higher bits.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The lengths are given because a literal with zero bytes would otherwise end at the first
    // one. The parts add up to the 16 bytes announced for the chunk: PCM, one channel, 8 bits, so
    // the sample rate and the byte rate are the same number.
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + u32(byteRate) + u32(byteRate) + std::string("\x01\x00\x08\x00", 4);
    // The 36 is what follows the RIFF size field apart from the samples: 4 for WAVE, 24 for the
    // whole fmt chunk and 8 for the data chunk's header. The byte 0x80 is silence in unsigned
    // 8-bit sound.
    return "RIFF" + u32(36 + dataSize) + "WAVE" + "fmt " + u32(16) + fmt + "data" + u32(dataSize) + std::string(dataSize, '\x80');
}

class SoundTest : public zephtest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The first member holds just the four letters RIFF: enough for a sound to be made, but
        // without a length to read. The second one plays for 300 ms.
        ASSERT_TRUE(zephtest::WriteZip(m_strWork + "data/engine.q7p", {{"sound/hit.wav", "RIFF"}, {"sound/tick.wav", Wave(8000, 2400)}}));
        StartEngine();
        // The play record is cleared so that the tests can count and index plays from zero.
        zeph::GetPlayedSounds().Clear();
    }
};

TEST_F(SoundTest, OnlyExistingFilesMakeSoundsAndTheListenerListsTheLivingOnes)
{
    EXPECT_FALSE(zeph::CreateSound("sound/missing.wav", true, false));
    EXPECT_FALSE(zeph::CreateSound("", true, false));
    EXPECT_FALSE(zeph::CreateSound("../sound/hit.wav", true, false));

    zeph::CSoundListener* listener = zeph::GetSoundListener();
    ASSERT_NE(listener, nullptr);
    // Sounds that may already be listed are counted first, so the checks below depend only on the
    // two made here.
    const int before = listener->GetSoundAmount();
    ref_ptr<zeph::CSound> a = zeph::CreateSound("sound/hit.wav", true, false);
    // The same file as above, named with its data/engine/ folder in front; both forms find it.
    ref_ptr<zeph::CSound> b = zeph::CreateSound("data/engine/sound/hit.wav", false, true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Is3D());
    EXPECT_TRUE(b->IsStream());
    ASSERT_EQ(listener->GetSoundAmount(), before + 2);
    EXPECT_EQ(listener->GetSound(before + 1), b.get());
    EXPECT_EQ(listener->GetSound(before + 2), nullptr);
    EXPECT_EQ(listener->GetSound(-1), nullptr);
    // Drops the last reference to the first sound. The list closes the gap, so the second one
    // moves from before + 1 to before.
    a = nullptr;
    ASSERT_EQ(listener->GetSoundAmount(), before + 1);
    EXPECT_EQ(listener->GetSound(before), b.get());

    zeph::system_uninit();
    // The listener goes with the system even though a sound is still held here.
    EXPECT_EQ(zeph::GetSoundListener(), nullptr);
}

TEST_F(SoundTest, PlaysAreRecordedWithTypeVolumeAndLoop)
{
    ref_ptr<zeph::CSound> typed = zeph::CreateSound("sound/hit.wav", true, false);
    ref_ptr<zeph::CSound> plain = zeph::CreateSound("sound/hit.wav", false, false);
    ASSERT_TRUE(typed && plain);
    // The type travels as user data under this key and must be set before Play, since the record
    // is made at the play. A sound without the key is recorded as having no type, not as type 0.
    typed->SetUserData("SoundType", zeph::Any(3));
    typed->SetVolume(0.6f);
    typed->Set3DMinMaxDistance(0, 800);
    plain->SetLoop(true);
    plain->SetVolume(7.0f);
    typed->Play();
    plain->Play();

    const auto& plays = zeph::GetPlayedSounds().Items();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].hasSoundType);
    EXPECT_EQ(plays[0].soundType, 3);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_TRUE(plays[0].is3D);
    EXPECT_FALSE(plays[1].hasSoundType);
    EXPECT_FLOAT_EQ(plays[1].volume, 1.0f);  // clamped
    EXPECT_TRUE(plays[1].loop);
    EXPECT_TRUE(typed->IsPlaying());
    EXPECT_FLOAT_EQ(typed->Get3DMaxDistance(), 800.0f);

    // A maximum below the minimum is no range at all.
    typed->Set3DMinMaxDistance(50, 10);
    // The larger minimum wins: 50 and 10 give a maximum of 50, so the maximum does not fall below
    // the minimum.
    EXPECT_FLOAT_EQ(typed->Get3DMaxDistance(), 50.0f);
}

TEST_F(SoundTest, AFinishedSoundLeavesItsParentAndALoopingOneGoesOn)
{
    ref_ptr<zeph::CSound> once = zeph::CreateSound("sound/tick.wav", true, false);
    ref_ptr<zeph::CSound> loop = zeph::CreateSound("sound/tick.wav", true, false);
    ASSERT_TRUE(once && loop);
    EXPECT_EQ(once->GetLength(), 300u) << "2400 bytes at 8000 a second";
    EXPECT_EQ(zeph::CreateSound("sound/hit.wav", true, false)->GetLength(), zeph::CSound::kDefaultLengthMs);
    ref_ptr<zeph::CNode> unit = zeph::CreateNode();
    // The unit hangs in the scene so that Process reaches the sounds below it.
    zeph::GetSceneManager(0)->GetRootNode()->AddChild(unit.get());
    unit->AddChild(once.get());
    unit->AddChild(loop.get());
    loop->SetLoop(true);
    once->Play();
    loop->Play();

    zeph::GetSystem()->Process(200);
    EXPECT_TRUE(once->IsPlaying());
    // 200 and 100 ms make exactly the 300 ms of the file, so a sound is over when its time reaches
    // its length, not only once it has passed it.
    zeph::GetSystem()->Process(100);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->GetParent(), nullptr) << "units that sound at every attack gather no finished sounds";
    // The looping sound has now had 1300 ms, more than four times its length, and must still have
    // its parent.
    zeph::GetSystem()->Process(1000);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->GetParent(), unit.get());
}

}  // namespace

// Wave files of 10 MB: a play length is found behind a million empty chunks, and a data size no
// play lasts, or a chunk that runs past the file, gives the default length.
TEST_F(SoundTest, WaveHeadersOfTenMegabytesGiveTheirLengthOrTheDefault)
{
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string fmt = "fmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(8000) + u32(8000) +
                            std::string("\x01\x00\x08\x00", 4);
    // One empty chunk is 8 bytes, a name and a size of 0. Repeating it makes a reader step over a
    // very large number of chunks that each advance by the header alone.
    const std::string junk = gctest::Repeated("junk" + u32(0));
    // The RIFF size is 0xffffffff in each case and does not match the file. The first case still
    // expects 300 ms, so the length must not hang on that field.
    const struct {
        const char* name;
        std::string file;
        unsigned lengthMs;
    } cases[] = {
        {"the header behind many empty chunks", "RIFF" + u32(0xffffffffu) + "WAVE" + junk + fmt + "data" + u32(2400), 300},
        {"data of four gigabytes", "RIFF" + u32(0xffffffffu) + "WAVE" + fmt + "data" + u32(0xffffffffu) + junk,
         zeph::CSound::kDefaultLengthMs},
        {"a chunk past the file's end", "RIFF" + u32(0xffffffffu) + "WAVE" + junk + "junk" + u32(0xfffffff0u) + fmt,
         zeph::CSound::kDefaultLengthMs},
    };
    std::map<std::string, std::string> members;
    for (const auto& c : cases) members["sound/" + std::string(c.name) + ".wav"] = c.file;
    // The pack is closed before its file is replaced, so that the sounds below are looked up in
    // the new archive and not in an opened old one.
    zeph::ClosePacks();
    ASSERT_TRUE(zephtest::WriteZip(m_strWork + "data/engine.q7p", members));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "sound/" + std::string(c.name) + ".wav";
        ref_ptr<zeph::CSound> sound = zeph::CreateSound(name.c_str(), false, false);
        // A broken header does not stop the sound from being made; only its length falls back to
        // the default.
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->GetLength(), c.lengthMs);
    }
}
