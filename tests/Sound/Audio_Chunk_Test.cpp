// The sound chunks of builder-made games: SOND entries of both systems, AGRP
// and AUDO, then the preparation of the assets on the null output.
#include <AL/al.h>

#include <fstream>

#include "Builder/Builder_Game.h"
#include "Builder/Builder_Json.h"
#include "Data/Data_TestHeader.h"
#include "Function/Function_File.h"
#include "IO/IO_Sandbox.h"
#include "Run/Run_ChunkDispatch.h"
#include "Data/Data_Folders.h"
#include "Data/Data_Image.h"
#include "Sound/Audio_Group.h"
#include "Sound/Sound_Hardware.h"
#include "Sound_GameSupport.h"
#include "Sound_TestSupport.h"

namespace {

using vxbuilder::SoundDef;

// Builds small games in memory, writes them with the builder, loads them as a data file and checks
// the sound tables, then prepares the sounds and checks what reached OpenAL or the older system's
// slots. Fixture tests call Load before Prepare, since preparation works on the entries loading
// has filled in. Both steps change global state, which TearDown clears. A separate test reads
// sounds from a JSON description, and the last one feeds damaged WAVs through three loading paths.
class AudioChunkTest : public ::testing::Test {
 protected:
  // Also called by hand between the two passes of the damaged WAV test, so it has to bear running
  // more than once in a test.
  void TearDown() override {
    Sound_Reset();
    Data_Reset();
  }
  // The game goes through the builder's real output, so writer and reader are tested against each
  // other. A failed ASSERT here returns from Load only; the calling test carries on with its next
  // line.
  void Load(const vxbuilder::GameDef& g) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbuilder::Builder_Write(g, &bytes, &error)) << error;
    char* why = nullptr;
    ASSERT_TRUE(DataFile_Use(bytes.data(), bytes.size(), "sounds.win", &why)) << (why ? why : "");
    ASSERT_TRUE(LoadGameData(&error)) << error;
  }
  // Calls the preparation of both sound systems, so one helper serves games of either kind; the
  // options of the loaded game decide which one has sounds to prepare.
  void Prepare() {
    CommandLine_Reset();  // no "-noaudio"
    SoundSystem_Create();
    Sound_PreloadAll();
    Audio_PrepareSounds();
  }
};

TEST_F(AudioChunkTest, AssetsGroupsAndImages) {
  vxbuilder::GameDef g;
  // Audio entry 0 is a 100 ms WAV, entry 1 an Ogg file and entry 2 four bytes that are no sound at
  // all. The sounds below refer to them by these indexes, and -1 means no entry.
  g.audio = {MakeWav(100), ReadTestFile("tone_stereo.ogg"), {'n', 'o', 'p', 'e'}};
  g.sounds.push_back(Sound("sndStep", 101, 0, 3, 0.16f));
  g.sounds.push_back(std::nullopt);
  g.sounds.push_back(Sound("sndMusic", 103, 1));
  g.sounds.push_back(Sound("sndStep", 102, 1));  // same name: the later one is found
  g.sounds.push_back(Sound("sndBroken", 101, 2));
  g.sounds.push_back(Sound("sndOld", 5, -1));
  g.sounds.push_back(Sound("sndOldWav", 0, 0));
  g.sounds.push_back(Sound("sndOdd", 104, 0));
  Load(g);
  // The empty second entry keeps its place, so the indexes of the sounds after it do not shift.
  ASSERT_EQ(Audio_Sounds.GetLength(), 8);
  EXPECT_EQ(Audio_GetSound(1), nullptr);
  EXPECT_STREQ(Audio_GetName(1), "<undefined>");
  EXPECT_STREQ(Audio_GetName(99), "<undefined>");
  EXPECT_EQ(Audio_FindSound("sndStep"), 3);
  EXPECT_EQ(Audio_FindSound("sndstep"), -1);
  EXPECT_EQ(AudioGroup_Count(), 0);
  EXPECT_EQ(Audio_GetSound(0)->group, 0) << "without groups every sound is in group 0";
  EXPECT_FLOAT_EQ(Audio_GetSound(0)->gain, 0.16f);
  EXPECT_EQ(Audio_GetSound(0)->length, -1.0f);
  // The kind given to each sound decides the flags: 103 is decoded at load, 102 stays compressed
  // and 5 streams from a file beside the game, while 101, 0 and 104 set none of the three.
  const struct {
    int index;
    bool fromFile, compressed, decode;
  } kinds[] = {{0, false, false, false}, {2, false, false, true}, {3, false, true, false},
               {5, true, true, false},   {6, false, false, false}, {7, false, false, false}};
  for (const auto& k : kinds) {
    const AudioSound* s = Audio_GetSound(k.index);
    EXPECT_EQ(s->streamedFromFile, k.fromFile) << k.index;
    EXPECT_EQ(s->compressed, k.compressed) << k.index;
    EXPECT_EQ(s->decodeAtLoad, k.decode) << k.index;
  }
  EXPECT_EQ(Audio_GetSound(5)->data, nullptr) << "no AUDO entry";
  EXPECT_NE(Audio_GetSound(0)->data, nullptr);

  Prepare();
  EXPECT_GT(Audio_GetSound(0)->alBuffer, 0) << "WAV";
  EXPECT_GT(Audio_GetSound(2)->alBuffer, 0) << "Ogg decoded at load";
  EXPECT_EQ(Audio_GetSound(3)->alBuffer, 0) << "streamed Ogg keeps its bytes";
  EXPECT_NE(Audio_GetSound(3)->oggBytes, nullptr);
  EXPECT_EQ(Audio_GetSound(4)->alBuffer, 0) << "an image freealut cannot read";
  // The type is 1 for the sound streamed from a file, 0 for one held in memory and -1 for an index
  // without a sound.
  EXPECT_EQ(Audio_GetType(5), 1);
  EXPECT_EQ(Audio_GetType(0), 0);
  EXPECT_EQ(Audio_GetType(1), -1);
  // The length was -1 before preparation and is known only now that the WAV has been decoded: 100
  // ms gives 0.1 s.
  EXPECT_NEAR(Audio_GetSoundLength(0), 0.1f, 1e-3);
  EXPECT_NEAR(Audio_GetSoundLength(2), 0.5f, 0.01f);
  ALint channels = 0;
  alGetBufferi(ALuint(Audio_GetSound(2)->alBuffer), AL_CHANNELS, &channels);
  EXPECT_EQ(channels, 2);
  // A sound without a buffer takes a voice but starts nothing.
  const int32_t id = Audio_PlaySound(4, 1, false);
  EXPECT_GT(id, 0);
  EXPECT_FALSE(Audio_IsPlaying(id));
  EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySound(0, 1, false)));
}

TEST_F(AudioChunkTest, GroupsOtherThanTheFirstAreNotLoaded) {
  vxbuilder::GameDef g;
  g.audio = {MakeWav(50)};
  g.audioGroups = {"audiogroup_default", "audiogroup_music"};
  g.sounds.push_back(Sound("sndA", 101, 0, 0));
  g.sounds.push_back(Sound("sndB", 101, 0, 1));
  Load(g);
  EXPECT_EQ(AudioGroup_Count(), 2);
  EXPECT_STREQ(AudioGroup_GetName(1), "audiogroup_music");
  EXPECT_STREQ(AudioGroup_GetName(2), "<undefined>");
  // The entry itself is loaded, with its name and group, but it has no sample data, although audio
  // entry 0 exists in this file.
  EXPECT_EQ(Audio_GetSound(1)->data, nullptr) << "its images come with its own file";
  Prepare();
  ConsoleCapture log;
  // The two play calls refuse an unloaded group with different values: -1 here and 0 from
  // Audio_PlaySoundAt below.
  EXPECT_EQ(Audio_PlaySound(1, 1, false), -1);
  EXPECT_TRUE(log.Has("sndB: Audio Group 1 is not loaded\n")) << log.Text();
  EXPECT_EQ(Audio_PlaySoundAt(1, 0, 0, 0, 1, 2, 1, false, 1), 0);
  EXPECT_GT(Audio_PlaySound(0, 1, false), 0);
}

TEST_F(AudioChunkTest, TheOlderSystemReadsItsOwnLayout) {
  vxbuilder::GameDef g;
  // Clearing the option flags makes the game use the older sound system, so the same chunk is read
  // into the older table and Audio_Sounds stays empty.
  g.options.flags = 0;
  g.audio = {MakeWav(50)};
  g.sounds.push_back(Sound("sndA", 0, 0, 1, 0.5f));  // word 7: preload
  g.sounds.push_back(std::nullopt);
  g.sounds.push_back(Sound("sndA", 0, 0, 0));
  Load(g);
  EXPECT_EQ(Audio_Sounds.GetLength(), 0);
  ASSERT_EQ(Sound_Count(), 3);
  EXPECT_FALSE(Sound_Exists(1));
  // The reverse of the newer system, where the later of two sounds with the same name is found.
  EXPECT_EQ(Sound_Find("sndA"), 0) << "the lowest index";
  EXPECT_TRUE(Sound_Get(0)->preload);
  EXPECT_FALSE(Sound_Get(2)->preload);
  EXPECT_STREQ(Sound_Get(0)->extension, ".wav");
  EXPECT_DOUBLE_EQ(Sound_Get(0)->volume, 0.5);
  Prepare();
  EXPECT_EQ(Audio_GetSystem(), 0);
  EXPECT_GE(Sound_Get(0)->slot, 0) << "preloaded";
  // This has to be checked before GetSlot is called, because GetSlot loads the sound and gives it
  // a slot.
  EXPECT_EQ(Sound_Get(2)->slot, -1);
  EXPECT_GE(Sound_Get(2)->GetSlot(), 0) << "loaded on first use";
}

TEST(AudioJson, SoundsOfTheDescription) {
  char dir[] = "/tmp/vx_sounds_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = dir;
  const std::vector<uint8_t> wav = MakeWav(10);
  // Only a.wav is written. The music file named in the description does not exist, so reading
  // succeeds only if kind 100 is never opened.
  std::ofstream(folder + "/a.wav", std::ios::binary).write((const char*)wav.data(), std::streamsize(wav.size()));
  const char* text = R"({"sounds": [{"name": "sndA", "file": "a.wav", "volume": 0.5, "group": 2},
                        null,
                        {"name": "sndMusic", "kind": 100, "file": "music/theme.ogg"},
                        {"name": "sndOld", "kind": 0, "file": "a.wav", "preload": true}]})";
  vxbuilder::GameDef g;
  std::vector<std::string> inputs;
  std::string error;
  const bool ok = vxbuilder::Builder_ReadJsonText(text, folder, &g, &inputs, &error);
  // The folder is removed before the first check on the result, so a failed read leaves nothing in
  // /tmp.
  std::system(("rm -rf " + folder).c_str());
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(g.sounds.size(), 4u);
  EXPECT_EQ(g.sounds[0]->audio, 0);
  EXPECT_EQ(g.sounds[0]->group, 2);
  EXPECT_FALSE(g.sounds[1].has_value());
  EXPECT_EQ(g.sounds[2]->audio, -1) << "kind 100 stays beside the game";
  EXPECT_EQ(g.sounds[2]->file, std::optional<std::string>("theme.ogg"));
  // For the older kinds "preload": true is stored in the same field as the group number, as 1.
  EXPECT_EQ(g.sounds[3]->group, 1);
  // One entry for each sound that carries data: a.wav is used by two sounds and stored twice.
  EXPECT_EQ(g.audio.size(), 2u);
}

// WAVs whose headers promise more than the file holds, made from a whole one.
struct DamagedWav {
  // Names the damage in the test trace; why is the reason the loader must print, word for word.
  const char* what;
  std::vector<uint8_t> bytes;
  const char* why;
};
// The offsets are those of a plain 44-byte WAV header: "fmt " at 12 with its size at 16, "data" at
// 36 with its size at 40. MakeWav has to keep that layout for these cases to damage what they
// name.
std::vector<DamagedWav> DamagedWavs() {
  const std::vector<uint8_t> whole = MakeWav(20);
  // Cutting leaves the header's sizes as they were. At 37 bytes the RIFF header is whole but
  // promises more than is there; at 7 bytes its size field is itself cut, and at 3 bytes not even
  // "RIFF" is complete.
  auto cut = [&](size_t n) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)); };
  // Overwrites one 32-bit size field. 0xFFFFFFF0 is chosen near the top of the range: added to the
  // chunk's data offset 20 in 32 bits it wraps to 4, which would look like a position inside the
  // file.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> w = whole;
    std::memcpy(&w[at], &v, 4);
    return w;
  };
  std::vector<uint8_t> dataFirst = whole;  // "data" and "fmt " swapped in name
  std::memcpy(&dataFirst[12], "data", 4);
  std::memcpy(&dataFirst[36], "fmt ", 4);
  return {
      {"cut to 7 bytes", cut(7), "the RIFF header is cut short"},
      {"cut to 37 bytes", cut(37), "the RIFF size is past the end of the file"},
      {"cut in the samples", cut(whole.size() - 100), "the RIFF size is past the end of the file"},
      {"a data size past the end", with(40, 0x7FFFFFF0u), "a chunk's size is past the end of the file"},
      {"a fmt size past the end", with(16, 0xFFFFFFF0u), "a chunk's size is past the end of the file"},
      {"a fmt chunk of 12 bytes", with(16, 12), "the \"fmt \" chunk is shorter than 16 bytes"},
      {"data before fmt", dataFirst, "the \"data\" chunk comes before \"fmt \""},
      {"3 bytes", cut(3), "too short to be a sound file"},
  };
}

// Every road that gives a WAV's bytes to the decoder checks them first: the
// audio system's assets, the older system's sounds, a file given to sound_add.
// Each damaged file gets no buffer and one message naming it and what is wrong.
TEST_F(AudioChunkTest, DamagedWavsAreRefusedBeforeTheDecoderSeesThem) {
  const std::vector<DamagedWav> wavs = DamagedWavs();
  for (bool newSystem : {true, false}) {
    SCOPED_TRACE(newSystem ? "audio assets" : "older sounds");
    vxbuilder::GameDef g;
    if (!newSystem) g.options.flags = 0;
    for (size_t i = 0; i < wavs.size(); ++i) {
      g.audio.push_back(wavs[i].bytes);
      // The last argument is 1 for both systems: the older one reads it as preload, so Prepare
      // loads the sound at once, and the newer one, having no groups here, puts the sound in group
      // 0.
      g.sounds.push_back(Sound(("snd" + std::to_string(i)).c_str(), newSystem ? 101 : 0, int32_t(i), 1));
    }
    // An intact WAV after the damaged ones shows that a refusal does not stop the sounds that
    // follow from loading.
    g.audio.push_back(MakeWav(20));
    g.sounds.push_back(Sound("sndWhole", newSystem ? 101 : 0, int32_t(wavs.size()), 1));
    Load(g);
    ConsoleCapture log;
    Prepare();
    for (size_t i = 0; i < wavs.size(); ++i) {
      SCOPED_TRACE(wavs[i].what);
      const std::string name = "snd" + std::to_string(i) + ".wav";
      // In the newer system a refused sound has no OpenAL buffer; in the older one it still holds
      // a slot, but the slot has no hardware sound.
      if (newSystem)
        EXPECT_EQ(Audio_GetSound(int(i))->alBuffer, 0);
      else
        EXPECT_EQ(SoundSystem_Slot(Sound_Get(int(i))->slot)->hardware, nullptr);
      EXPECT_TRUE(log.Has("Sound: " + name + " is damaged (" + wavs[i].why + "); it is not loaded\n")) << log.Text();
    }
    // An ALUT error would mean that the decoder had been handed the bytes, so its absence shows
    // that the check came first.
    EXPECT_FALSE(log.Has("ALUT error")) << log.Text();
    if (newSystem)
      EXPECT_GT(Audio_GetSound(int(wavs.size()))->alBuffer, 0);
    else
      EXPECT_NE(SoundSystem_Slot(Sound_Get(int(wavs.size()))->slot)->hardware, nullptr);
    // Clears the first game and its sounds, so the second pass loads into empty tables.
    TearDown();
  }

  Sandbox box;
  Function_File_Register();  // the file reader sound_add's files come through
  ASSERT_TRUE(UseAudioSystemOfOptions(false));
  CommandLine_Reset();  // no "-noaudio"
  SoundSystem_Create();
  ConsoleCapture log;
  for (const DamagedWav& w : wavs) {
    SCOPED_TRACE(w.what);
    Sandbox::Write(box.game + "/cut.wav", std::string(w.bytes.begin(), w.bytes.end()));
    // Unlike a damaged sound of the game, which keeps its index, a damaged file given to Sound_Add
    // gets no sound at all, only -1.
    EXPECT_EQ(Sound_Add("cut.wav", 0, false), -1);
    EXPECT_TRUE(log.Has(std::string("Sound: cut.wav is damaged (") + w.why + ")")) << log.Text();
  }
  const std::vector<uint8_t> whole = MakeWav(20);
  Sandbox::Write(box.game + "/whole.wav", std::string(whole.begin(), whole.end()));
  const int32_t added = Sound_Add("whole.wav", 0, true);
  ASSERT_GE(added, 0);
  EXPECT_NE(SoundSystem_Slot(Sound_Get(added)->slot)->hardware, nullptr);
  Function_File_Shutdown();
}

}  // namespace
