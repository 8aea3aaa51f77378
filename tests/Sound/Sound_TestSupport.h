#pragma once
// Shared by the audio tests: WAV images made in memory, a captured debug
// console, and a fixture that opens the device (OpenAL Soft's null output in
// the test environment) with the audio system on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <map>

#include "Base/Base_String.h"
#include "Data/Data_Folders.h"
#include "Data/Data_TestHeader.h"
#include "Buffer/Buffer_Table.h"
#include "IO/IO_Async.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Platform/Console.h"
#include "Session/Session_CommandLine.h"
#include "Run/Run_Header.h"
#include "Sound/Audio_Main.h"
#include "Sound/Audio_Voice.h"
#include "Sound/Sound_Main.h"

// A 16-bit wave file as read back.
struct Wave {
  int rate = 0, channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The 16-bit wave file OpenAL Soft wrote; the data runs to the end of the file.
inline bool ReadWave(const std::string& path, Wave* w) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto find = [&](const char* tag) {
    for (size_t i = 12; i + 8 <= b.size(); ++i)
      if (std::memcmp(&b[i], tag, 4) == 0) return i;
    return size_t(0);
  };
  const size_t fmt = find("fmt "), data = find("data");
  if (!fmt || !data) return false;
  uint16_t channels, bits;
  uint32_t rate;
  std::memcpy(&channels, &b[fmt + 10], 2);
  std::memcpy(&rate, &b[fmt + 12], 4);
  std::memcpy(&bits, &b[fmt + 22], 2);
  if (bits != 16 || channels == 0) return false;
  w->rate = int(rate), w->channels = channels;
  w->samples.resize((b.size() - data - 8) / 2);
  std::memcpy(w->samples.data(), &b[data + 8], w->samples.size() * 2);
  return true;
}

// A RIFF WAV image of 16-bit samples: a sine tone of the given length.
inline std::vector<uint8_t> MakeWav(int ms, int rate = 22050, int channels = 1, double amplitude = 0.5) {
  const uint32_t frames = uint32_t(int64_t(rate) * ms / 1000);
  const uint32_t dataSize = frames * uint32_t(channels) * 2;
  std::vector<uint8_t> w;
  auto put = [&](const void* p, size_t n) { w.insert(w.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  auto u32 = [&](uint32_t v) { put(&v, 4); };
  auto u16 = [&](uint16_t v) { put(&v, 2); };
  put("RIFF", 4), u32(36 + dataSize), put("WAVE", 4);
  put("fmt ", 4), u32(16), u16(1), u16(uint16_t(channels)), u32(uint32_t(rate)), u32(uint32_t(rate * channels * 2)),
      u16(uint16_t(channels * 2)), u16(16);
  put("data", 4), u32(dataSize);
  for (uint32_t f = 0; f < frames; ++f) {
    const int16_t v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * f / rate)));
    for (int c = 0; c < channels; ++c) u16(uint16_t(v));
  }
  return w;
}

// The text of the debug and user consoles while the object lives.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    Text().clear();
    Console_SetOutputHook([](const char* t) { Text() += t; });
  }
  ~ConsoleCapture() { Console_SetOutputHook(nullptr); }
  static std::string& Text() {
    static std::string s;
    return s;
  }
  bool Has(const std::string& part) const { return Text().find(part) != std::string::npos; }
};

// The device open, the audio system on, and sound assets added straight to
// the asset table from WAV images kept by the fixture.
class AudioFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandLine_Reset();  // no "-noaudio"
    ASSERT_TRUE(UseAudioSystemOfOptions(true));
    SoundSystem_Create();
    ASSERT_TRUE(Audio_On()) << "no OpenAL device";
  }
  void TearDown() override {
    // The next test starts from a new process's sound state (the channel
    // count a test set would otherwise stay, as for a restarted game).
    Sound_Reset();
    Data_Reset();
  }
  // Adds an asset made from the image; its handle.
  int32_t AddSound(const std::vector<uint8_t>& image, const char* name = "snd", float gain = 1.0f) {
    auto& held = m_images.emplace_back(4 + image.size());
    const uint32_t n = uint32_t(image.size());
    std::memcpy(held.data(), &n, 4);
    std::memcpy(held.data() + 4, image.data(), n);
    auto* s = new AudioSound;
    s->data = held.data();
    s->gain = gain;
    s->length = -1.0f;
    s->alBuffer = 0;
    s->Prepare(0);
    return Audio_AddSoundForTests(s, name);
  }
  // An asset that plays as a streamed voice (Ogg bytes kept in memory).
  int32_t AddStreamedSound(const std::vector<uint8_t>& ogg) {
    const int32_t h = AddSound(ogg, "music");
    AudioSound* s = Audio_GetSound(h);
    s->compressed = true;
    s->Prepare(0);
    return h;
  }
  std::vector<std::vector<uint8_t>> m_images;
};

inline std::vector<uint8_t> ReadTestFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen((std::string(VX_TEST_SOURCE_DIR) + "/Sound/data/" + name).c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

// The asynchronous events delivered while the object lives, with the values
// of the audio keys of their maps and the bytes of a recording's buffer.
struct AsyncRecord {
  int event = 0;
  std::map<std::string, double> reals;
  std::map<std::string, std::string> texts;
  std::vector<uint8_t> bytes;
};
class AsyncCapture {
 public:
  AsyncCapture() {
    Records().clear();
    Async_SetDispatcher(Dispatch);
  }
  ~AsyncCapture() { Async_SetDispatcher(nullptr); }
  static std::vector<AsyncRecord>& Records() {
    static std::vector<AsyncRecord> r;
    return r;
  }
  // Delivers what is waiting; the records so far.
  const std::vector<AsyncRecord>& Deliver() {
    Async_ProcessRequests();
    return Records();
  }

 private:
  static void Dispatch(int event) {
    AsyncRecord r;
    r.event = event;
    if (CDS_Map* map = DsMap_Get(AsyncLoadIndex)) {
      ScriptValue key = Value_MakeUndefined();
      for (const char* name : {"type", "group_id", "queue_id", "buffer_id", "queue_shutdown", "channel_index",
                               "data_len", "name", "index", "sample_rate", "data_format", "channels"}) {
        Value_SetString(&key, name);
        if (const DsMapEntry* e = map->Find(&key)) {
          if (e->value.Kind() == VALUE_STRING)
            r.texts[name] = e->value.str ? e->value.str : "";
          else
            r.reals[name] = e->value.real;
        }
      }
      ReleaseValue(&key);
      if (event == 73 && r.reals.count("buffer_id"))
        if (IBuffer* b = Buffer_Get(int(r.reals["buffer_id"]))) r.bytes.assign(b->Data(), b->Data() + b->UsedSize());
    }
    Records().push_back(r);
  }
};
