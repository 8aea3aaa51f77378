// Audio groups of a builder-made game: loading "audiogroup%d.dat" on the
// loader thread with its progress and event 72, a damaged file, and an
// unload while a sound of the group plays.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "Builder/Builder_Game.h"
#include "IO/LoadSave.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Group.h"
#include "Sound_GameSupport.h"
#include "Sound_TestSupport.h"
#include "Test_Wait.h"

namespace {

// A group file: FORM, its size, the first chunk's tag and size, then the
// AUDO body (count, offsets from the file's start, length-prefixed images).
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& images, const char* tag = "AUDO") {
  // The count and the offset table are sized up front, 4 + 4 x n bytes, so that the images can be
  // appended behind them while their offsets are filled in.
  std::vector<uint8_t> body(4 + 4 * images.size());
  const uint32_t n = uint32_t(images.size());
  std::memcpy(body.data(), &n, 4);
  for (size_t i = 0; i < images.size(); ++i) {
    // Taken before the appends, so it points at the image's length prefix. The 16 bytes are the
    // file header in front of the body: with two images the table ends at body byte 12 and the
    // first offset is 28.
    const uint32_t at = uint32_t(16 + body.size());
    std::memcpy(&body[4 + 4 * i], &at, 4);
    const uint32_t len = uint32_t(images[i].size());
    body.insert(body.end(), (const uint8_t*)&len, (const uint8_t*)&len + 4);
    body.insert(body.end(), images[i].begin(), images[i].end());
  }
  std::vector<uint8_t> file(16 + body.size());
  std::memcpy(&file[0], "FORM", 4);
  // Each size counts what follows its own field. A body of 100 bytes gives a chunk size of 100, a
  // FORM size of 108 and a file of 116 bytes.
  const uint32_t rest = uint32_t(8 + body.size()), chunk = uint32_t(body.size());
  std::memcpy(&file[4], &rest, 4);
  std::memcpy(&file[8], tag, 4);
  std::memcpy(&file[12], &chunk, 4);
  std::copy(body.begin(), body.end(), file.begin() + 16);
  return file;
}

// Guards g_progress, which the sound-loaded hook fills during a load while the test thread may be
// running.
std::mutex g_progressLock;
std::vector<double> g_progress;

// Builds a small game in a temporary folder and starts the sound system on it. Sound 0 belongs to
// group 0; sounds 1 to 4 belong to group 1 and use images 0 to 3 of audiogroup1.dat, which each
// test writes for itself.
class AudioGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vx_agrp_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    LoadSave_SetGameFolder(m_dir.c_str());
    Async_FreeAll();  // only this test's load events are delivered
    vxbuilder::GameDef g;
    g.audio = {MakeWav(50)};  // group 1's images come with its own file
    g.audioGroups = {"audiogroup_default", "music"};
    g.sounds.push_back(Sound("sndA", 101, 0, 0));
    for (int i = 0; i < 4; ++i) g.sounds.push_back(Sound(("sndM" + std::to_string(i)).c_str(), 101, i, 1));
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &m_game, &error)) << error;
    // The game's bytes live in a member so that they last until TearDown has called
    // DataFile_Release.
    char* why = nullptr;
    ASSERT_TRUE(DataFile_Use(m_game.data(), m_game.size(), "groups.win", &why)) << (why ? why : "");
    ASSERT_TRUE(LoadGameData(&error)) << error;
    CommandLine_Reset();  // no "-noaudio"
    SoundSystem_Create();
    Audio_PrepareSounds();
    ASSERT_TRUE(Audio_On());
  }
  void TearDown() override {
    Sound_Reset();
    DS_FreeAll();  // the load events' maps, as the run's end frees them
    DataFile_Release();
    LoadSave_Reset();
    std::system(("rm -rf " + m_dir).c_str());
  }
  void WriteGroup(const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before a test starts the load. A second call replaces the earlier file.
    std::ofstream(m_dir + "/audiogroup1.dat", std::ios::binary).write((const char*)bytes.data(), std::streamsize(bytes.size()));
  }
  // Ticks until the group is loaded.
  bool WaitLoaded(int32_t group) {
    return PollUntil([&] { return AudioGroup_IsLoaded(group); }, [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Audio_Tick();
    });
  }
  std::string m_dir;
  std::vector<uint8_t> m_game;
};

TEST_F(AudioGroupTest, LoadsOnTheLoaderThreadWithProgressAndEvent72) {
  WriteGroup(GroupFile({MakeWav(40), MakeWav(60), MakeWav(80), MakeWav(100)}));
  // Group 0 counts as loaded from the start, so a load of it is refused and its progress is 100.
  // An unknown group reads as progress 0 and the name "<undefined>".
  EXPECT_FALSE(AudioGroup_StartLoad(0));
  EXPECT_TRUE(AudioGroup_IsLoaded(0));
  EXPECT_EQ(AudioGroup_LoadProgress(0), 100.0);
  EXPECT_EQ(AudioGroup_LoadProgress(7), 0.0);
  EXPECT_STREQ(AudioGroup_GetName(1), "music");
  EXPECT_STREQ(AudioGroup_GetName(2), "<undefined>");
  EXPECT_EQ(AudioGroup_SoundCount(1), 4);
  g_progress.clear();
  // The hook reads the progress as each sound finishes. Four sounds make steps of 25, and the
  // exact list also shows that none is reported twice or out of order.
  AudioGroup_SetSoundLoadedHook([](int32_t group) {
    std::lock_guard<std::mutex> l(g_progressLock);
    g_progress.push_back(AudioGroup_LoadProgress(group));
  });
  AsyncCapture events;
  ConsoleCapture log;
  ASSERT_TRUE(AudioGroup_StartLoad(1));
  EXPECT_FALSE(AudioGroup_StartLoad(1)) << "already loading";
  // Sound 2 is in group 1. No tick has run since the load was started.
  EXPECT_EQ(Audio_PlaySound(2, 1, false), -1) << "not playable while loading";
  ASSERT_TRUE(WaitLoaded(1));
  {
    std::lock_guard<std::mutex> l(g_progressLock);
    EXPECT_EQ(g_progress, (std::vector<double>{25, 50, 75, 100}));
  }
  EXPECT_EQ(AudioGroup_LoadProgress(1), 100.0);
  EXPECT_TRUE(log.Has("Audio group 1 -> Loading...\n")) << log.Text();
  EXPECT_TRUE(log.Has("Audio group 1 -> Loaded\n"));
  const auto& got = events.Deliver();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event, 72);
  EXPECT_EQ(got[0].texts.at("type"), "audiogroup_load");
  EXPECT_EQ(got[0].reals.at("group_id"), 1.0);
  for (int i = 1; i <= 4; ++i) EXPECT_GT(Audio_GetSound(i)->alBuffer, 0) << i;
  // Sound 4 uses the last image, 100 ms long, so the length shows that the images were matched to
  // the sounds in order.
  EXPECT_NEAR(Audio_GetSoundLength(4), 0.1f, 1e-3);
  EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySound(2, 1, false)));
}

TEST_F(AudioGroupTest, BadFilesLeaveTheGroupUnloaded) {
  ConsoleCapture log;
  // No group file has been written yet, so this load fails on the missing file; the next one fails
  // on the chunk tag. Neither may leave the group in a loading state, or the later start would be
  // refused.
  EXPECT_FALSE(AudioGroup_StartLoad(1));
  EXPECT_TRUE(log.Has("Failed to load audiogroup1.dat\n")) << log.Text();
  WriteGroup(GroupFile({MakeWav(40)}, "SOND"));
  EXPECT_FALSE(AudioGroup_StartLoad(1));
  EXPECT_TRUE(log.Has("Format error loading audiogroup1.dat\n")) << log.Text();
  EXPECT_EQ(AudioGroup_GetState(1), AUDIOGROUP_UNLOADED);
  // Offsets and lengths that point outside the file give no data.
  std::vector<uint8_t> file = GroupFile({MakeWav(40), MakeWav(40)});
  // Byte 20 is the first entry of the offset table, after the 16-byte header and the count, and it
  // is sent far past the end. For the second image the offset stays good and the length is
  // replaced. In 32 bits, offset + 0xfffffff0 wraps round to offset - 16, so a bounds check on
  // that sum would pass.
  const uint32_t far = 0x7fffff00, huge = 0xfffffff0;
  std::memcpy(&file[20], &far, 4);
  uint32_t at;
  std::memcpy(&at, &file[24], 4);
  std::memcpy(&file[at], &huge, 4);
  WriteGroup(file);
  // The load still completes; bad entries cost only their own sound its data. The file also has
  // two images for four sounds, so sounds 3 and 4 find no entry.
  ASSERT_TRUE(AudioGroup_StartLoad(1));
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_EQ(Audio_GetSound(1)->data, nullptr);
  EXPECT_EQ(Audio_GetSound(2)->data, nullptr);
}

TEST_F(AudioGroupTest, UnloadWaitsForItsVoicesAndForgetsTheImage) {
  WriteGroup(GroupFile({MakeWav(1000), MakeWav(40), MakeWav(40), MakeWav(40)}));
  ASSERT_TRUE(AudioGroup_StartLoad(1));
  ASSERT_TRUE(WaitLoaded(1));
  // Looped, so the voice cannot end by itself before the unload has to deal with it.
  const int32_t id = Audio_PlaySound(1, 1, true);
  ASSERT_TRUE(Audio_IsPlaying(id));
  EXPECT_FALSE(AudioGroup_Unload(0));
  ConsoleCapture log;
  // Unloading takes several ticks because buffers cannot go while a voice uses them: this call
  // fades the voice, the first tick stops it, the second frees the buffers. A repeated call in
  // between is refused.
  ASSERT_TRUE(AudioGroup_Unload(1));
  EXPECT_FALSE(AudioGroup_Unload(1));
  EXPECT_FALSE(Audio_IsPlaying(id)) << "faded out";
  Audio_Tick();  // the faded voice stops
  EXPECT_EQ(AudioGroup_GetState(1), AUDIOGROUP_UNLOADING);
  Audio_Tick();  // silent: the buffers go
  EXPECT_EQ(AudioGroup_GetState(1), AUDIOGROUP_UNLOADED);
  EXPECT_TRUE(log.Has("Audio group 1 -> Unloaded\n")) << log.Text();
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(Audio_GetSound(i)->data, nullptr) << "no pointer into the freed image";
    EXPECT_EQ(Audio_GetSound(i)->alBuffer, -1);
  }
  EXPECT_EQ(Audio_PlaySound(1, 1, false), -1);
  // Loaded again, the sounds are prepared afresh.
  ASSERT_TRUE(AudioGroup_StartLoad(1));
  ASSERT_TRUE(WaitLoaded(1));
  EXPECT_GT(Audio_GetSound(1)->alBuffer, 0);
}

TEST_F(AudioGroupTest, ShutdownWhileLoadingWaitsForTheLoader) {
  std::vector<std::vector<uint8_t>> images;
  // Three seconds of sound per image give the loader work to do when the shutdown follows at once.
  for (int i = 0; i < 4; ++i) images.push_back(MakeWav(3000));
  WriteGroup(GroupFile(images));
  ASSERT_TRUE(AudioGroup_StartLoad(1));
  // TearDown still calls Sound_Reset after this, so the reset also has to work on a sound system
  // that has already quit.
  SoundSystem_Quit();  // must not free the group under its thread
  EXPECT_EQ(AudioGroup_Count(), 0);
}

}  // namespace
