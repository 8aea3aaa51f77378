// Recording through OpenAL capture devices.
#include <AL/alc.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "IO/IO_Async.h"
#include "Platform/Console.h"
#include "Sound/Audio_Buffer.h"
#include "Sound/Audio_Main.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Captures mono 16-bit sound through OpenAL and hands it to the game as async events. Enumeration
// fills a list of device names, and the device numbers taken by the info and start calls index
// that list, so it has to run first. A started recorder sits in a slot of the recorder list, and
// the slot number is its handle until a stop empties the slot. The tick polls the running
// recorders and moves what they have captured into a new buffer with a map describing it.
constexpr ALCuint RECORD_RATE = 16000;
// Counted in sample frames: 32000 at 16000 a second hold two seconds, so a longer gap between
// ticks can lose samples.
constexpr ALCsizei RECORD_RING = 32000;

struct AudioRecorder {
  int32_t rate = RECORD_RATE;
  ALenum format = AL_FORMAT_MONO16;
  std::string name;
  bool recording = false;
  ALCdevice* device = nullptr;
};

// The sound area lives as long as the process (Audio_FreeRecorders frees the
// recorders).
struct Kept {
  std::vector<std::string> devices;  // filled by the last enumeration
  // The index is the recorder's handle. Stopped entries stay as null so that the other handles
  // keep their meaning.
  std::vector<std::unique_ptr<AudioRecorder>> recorders;
};
Kept kept;

const char* const kNoText = nullptr;

}  // namespace

int32_t Audio_EnumerateRecorders() {
  kept.devices.clear();
  // Without the capture extension the names are null, the loop does not run and the count is 0.
  const ALCchar* names = alcIsExtensionPresent(nullptr, "ALC_EXT_CAPTURE")
                             ? alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER)
                             : nullptr;
  // The names follow one another, each ended by a zero byte, with an empty name at the end. For
  // "Mic" and "Line" the pointer moves on 4, then 5 bytes and stops.
  for (const ALCchar* p = names; p && *p; p += std::strlen(p) + 1) kept.devices.emplace_back(p);
  return int32_t(kept.devices.size());
}

// Asking for the count enumerates afresh, so a device number taken earlier may now mean another
// device.
int32_t Audio_GetRecorderCount() { return Audio_EnumerateRecorders(); }

int32_t Audio_GetRecorderInfo(int32_t device) {
  const int32_t n = int32_t(kept.devices.size());
  // With three devices, 4 is reported here and 3, one past the end, by the next check; both return
  // -1.
  if (device < 0 || device > n) {
    dbg_csol.Output("audio_get_recorder_info: device %d not available\n", device);
    return -1;
  }
  if (device == n) {
    dbg_csol.Output("audio_get_recorder_info: device %d no longer attached\n", device);
    return -1;
  }
  return DsMap_CreateWithValues(5, "name", 0.0, kept.devices[size_t(device)].c_str(), "index", double(device), kNoText,
                                "data_format", 4.0, kNoText, "sample_rate", double(RECORD_RATE), kNoText, "channels",
                                0.0, kNoText);
}

int32_t Audio_StartRecording(int32_t device) {
  const int32_t n = int32_t(kept.devices.size());
  if (device < 0 || device > n) {
    dbg_csol.Output("audio_start_recording: device %d out of range\n", device);
    return -1;
  }
  if (device == n) {
    dbg_csol.Output("audio_start_recording: device %d not available\n", device);
    return -1;
  }
  const std::string& name = kept.devices[size_t(device)];
  // Compared by name, not number, because a new enumeration can renumber the devices.
  for (const auto& r : kept.recorders)
    if (r && r->name == name && r->recording) {
      dbg_csol.Output("audio_start_recording: device %d already recording\n", device);
      return -1;
    }
  // Takes the first empty slot, so the number of a stopped recorder can be handed out again. A
  // slot added here stays empty if the device fails to open, and the next start uses it.
  size_t slot = 0;
  while (slot < kept.recorders.size() && kept.recorders[slot]) ++slot;
  if (slot == kept.recorders.size()) kept.recorders.emplace_back();
  ALCdevice* capture = alcCaptureOpenDevice(name.c_str(), RECORD_RATE, AL_FORMAT_MONO16, RECORD_RING);
  Audio_CheckError("alcCaptureOpenDevice");
  if (!capture) {
    dbg_csol.Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
    return -1;
  }
  auto r = std::make_unique<AudioRecorder>();
  r->name = name;
  r->device = capture;
  alcCaptureStart(capture);
  Audio_CheckError("alcCaptureStart");
  r->recording = true;
  kept.recorders[slot] = std::move(r);
  return int32_t(slot);
}

int32_t Audio_StopRecording(int32_t recorder) {
  AudioRecorder* r = recorder >= 0 && size_t(recorder) < kept.recorders.size() ? kept.recorders[size_t(recorder)].get() : nullptr;
  if (!r || !r->recording) {
    dbg_csol.Output("audio_stop_recording : recorder %d is not currently recording\n", recorder);
    return -1;
  }
  // The device must be stopped and closed before the reset, because AudioRecorder has no
  // destructor that would do it.
  alcCaptureStop(r->device);
  alcCaptureCloseDevice(r->device);
  kept.recorders[size_t(recorder)].reset();
  return 0;
}

void Audio_DeliverRecording(int32_t recorder, const int16_t* samples, int32_t count) {
  if (count <= 0) return;
  const int32_t bytes = count * 2;
  const int buffer = Buffer_Create(bytes, 3, 0);
  IBuffer* b = Buffer_Get(buffer);
  if (!b) return;
  b->CopyFromMemory(samples, bytes, 0, bytes, 0);
  const int32_t map = DsMap_CreateWithValues(3, "buffer_id", double(buffer), kNoText, "channel_index",
                                             double(recorder), kNoText, "data_len", double(bytes), kNoText);
  Async_CreateEventWithMapAndBuffer(map, buffer, ASYNC_EVENT_RECORDING);
}

void Audio_TickRecorders() {
  std::vector<int16_t> samples;
  for (size_t i = 0; i < kept.recorders.size(); ++i) {
    AudioRecorder* r = kept.recorders[i].get();
    if (!r || !r->recording) continue;
    ALCint n = 0;
    alcGetIntegerv(r->device, ALC_CAPTURE_SAMPLES, 1, &n);
    // Waits for more than a tenth of a second: at 16000 a second 1600 samples stay in the device
    // for a later tick and 1601 are delivered.
    if (!(float(n) / float(r->rate) > 0.1f)) continue;
    samples.resize(size_t(n));
    // Asks for exactly the number reported, since OpenAL treats a request for more than is
    // available as an error.
    alcCaptureSamples(r->device, samples.data(), n);
    Audio_DeliverRecording(int32_t(i), samples.data(), n);
  }
}

void Audio_FreeRecorders() {
  // Goes through Audio_StopRecording because clearing the list alone would leave the devices open.
  for (size_t i = 0; i < kept.recorders.size(); ++i)
    if (kept.recorders[i]) Audio_StopRecording(int32_t(i));
  kept.recorders.clear();
}
