// The SDL sound output, on SDL's own file-writing driver so the test hears what the device
// played, and on a driver that does not exist for machines without sound.
#include "engine/render/sdl_audio_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fx/audio.h"
#include "engine/fx/null_audio_device.h"

namespace {

using engine::SdlAudioDevice;

// The process id and the test's name keep runs side by side from writing to the same file.
std::filesystem::path TempFile(const char* what) {
    return std::filesystem::temp_directory_path() /
           ("breadshop-audio-" + std::to_string(::getpid()) + "-" + what + ".raw");
}

// Waits until the callback has mixed `frames` more frames; false when it has not after a minute,
// far beyond what a loaded machine takes.
bool WaitForMix(const SdlAudioDevice& device, int64_t frames) {
    const int64_t until = device.MixedFrames() + frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (device.MixedFrames() < until && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return device.MixedFrames() >= until;
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    // The variables are set before a test opens the device, because SDL picks its driver when
    // audio starts.
    void SetUp() override {
        output = TempFile(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(output);
    }
    std::filesystem::path output;
};

TEST_F(SdlAudioDeviceTest, TheCallbackPlaysTheClipAtItsVolumeIntoEveryChannel) {
    auto device = SdlAudioDevice::Open();
    ASSERT_NE(device, nullptr);
    EXPECT_GT(device->SampleRate(), 0);
    const int channels = device->Channels();
    ASSERT_GT(channels, 0);

    // A plateau no recipe would make: easy to find in the written stream.
    constexpr int kFrames = 3000;
    engine::AudioPlayRequest request;
    // The same id is used below to ask whether the source is still playing.
    request.source = 42;
    // One sample per frame: 3000 samples of 0.8, which the device has to spread to its channels.
    request.samples = std::make_shared<const std::vector<float>>(kFrames, 0.8f);
    request.volume = 0.5f;
    device->Play(request);
    // Waits beyond the clip's length, so its end has been mixed too.
    ASSERT_TRUE(WaitForMix(*device, kFrames + 2048));
    EXPECT_FALSE(device->IsPlaying(42)) << "a clip that ran out is no longer playing";
    // The device goes before its file is read, so the stream is no longer being written.
    device.reset();

    std::ifstream raw(output, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (raw.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    int loud = 0;
    for (float v : samples) {
        // Halving a float is exact, so 0.8 at volume 0.5 must equal 0.4f to the bit. A fade or a
        // filtered edge would leave other values and fail here.
        EXPECT_TRUE(v == 0.0f || v == 0.4f) << v;
        loud += v == 0.4f;
    }
    // Each frame is loud in each channel: with two channels, 6000 samples.
    EXPECT_EQ(loud, kFrames * channels);
}

TEST_F(SdlAudioDeviceTest, MixingOnTheAudioThreadAllocatesNothing) {
    auto device = SdlAudioDevice::Open();
    ASSERT_NE(device, nullptr);
    engine::AudioPlayRequest request;
    // A short clip on loop keeps the eight sources playing through the measured time.
    request.samples = std::make_shared<const std::vector<float>>(500, 0.1f);
    request.loop = true;
    for (engine::AudioSourceId id = 1; id <= 8; ++id) {
        request.source = id;
        // Pitches run from 0.75 for the first source to 2.5 for the eighth, so the sources step
        // through the shared samples at different rates.
        request.pitch = 0.5f + 0.25f * static_cast<float>(id);
        device->Play(request);
    }
    // Lets the first 512 frames pass before counting, so setup work is not measured.
    ASSERT_TRUE(WaitForMix(*device, 512));
    const long before = fixtures::AllocationCount();
    ASSERT_TRUE(WaitForMix(*device, 8 * 512));
    EXPECT_EQ(fixtures::AllocationCount(), before);
}

// A plain TEST outside the fixture, so it sets and clears the driver name itself.
TEST(SdlAudioInstall, WithoutAnOutputTheSceneStaysSilentAndNothingIsAnError) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Scene scene;
    engine::Log::Capture log;
    // Tried twice so that a repeated message would show in the count below.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(
            engine::InstallSdlAudio(scene, std::string(BREADSHOP_ASSETS_DIR) + "/sounds/recipes.json"));
    unsetenv("SDL_AUDIODRIVER");

    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    int said = 0;
    for (const auto& line : log.Lines()) said += line.text.find("no sound output") != std::string::npos;
    EXPECT_EQ(said, 1) << "said once, however often it is tried";

    engine::Audio& audio = engine::Audio::Of(scene);
    EXPECT_NE(audio.NullDevice(), nullptr);
    EXPECT_FALSE(audio.Recipes().Empty()) << "the clips are there for a later device";
}

}  // namespace
