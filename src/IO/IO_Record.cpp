// The input recording file of "-record" and "-playback": a 16-byte header
// (the marker "VXINPUT" and 0x1A, the format version and the record size,
// little-endian 32-bit each), then one 3,034-byte record per step holding
// the step state after its snapshot. Playback checks the whole file before
// the first step, so a damaged or foreign file never reaches the state.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "IO/IO_Input.h"
#include "IO/IO_InputInternal.h"
#include "Platform/Console.h"

namespace {

InputStep& IO_Step = VX_OWN(IO_Input).step;
int32_t& IO_StringLength = VX_OWN(IO_Input).stringLength;

constexpr char kMarker[8] = {'V', 'X', 'I', 'N', 'P', 'U', 'T', 0x1A};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kRecordSize = 3034;

struct Recording {
  FILE* file = nullptr;
  bool recording = false;
  bool playback = false;
  uint64_t remaining = 0;  // records left to play
};
Recording s;

// Little-endian writer and reader over one record.
struct Writer {
  uint8_t* at;
  void Bytes(const void* p, size_t n) {
    std::memcpy(at, p, n);
    at += n;
  }
  void U16(uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at += 2;
  }
  void S32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(u >> (8 * i));
    at += 4;
  }
};
struct Reader {
  const uint8_t* at;
  void Bytes(void* p, size_t n) {
    std::memcpy(p, at, n);
    at += n;
  }
  uint16_t U16() {
    const uint16_t v = uint16_t(at[0] | (at[1] << 8));
    at += 2;
    return v;
  }
  int32_t S32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(at[i]) << (8 * i);
    at += 4;
    return static_cast<int32_t>(u);
  }
};

void Encode(const InputStep& s, uint8_t* out) {
  Writer w{out};
  w.U16(s.lastChar);
  for (uint16_t u : s.string) w.U16(u);
  w.S32(s.lastKey);
  w.S32(s.currentKey);
  w.Bytes(s.keyDown, sizeof s.keyDown);
  w.Bytes(s.keyReleased, sizeof s.keyReleased);
  w.Bytes(s.keyPressed, sizeof s.keyPressed);
  for (int32_t b : s.lastButton) w.S32(b);
  for (int32_t b : s.currentButton) w.S32(b);
  w.Bytes(s.mouseDown, sizeof s.mouseDown);
  w.Bytes(s.mouseReleased, sizeof s.mouseReleased);
  w.Bytes(s.mousePressed, sizeof s.mousePressed);
  w.Bytes(s.wheelUp, sizeof s.wheelUp);
  w.Bytes(s.wheelDown, sizeof s.wheelDown);
  w.S32(s.cursorX);
  w.S32(s.cursorY);
  w.S32(s.recordedX);
  w.S32(s.recordedY);
}

void Decode(const uint8_t* in, InputStep* s) {
  Reader r{in};
  s->lastChar = r.U16();
  for (uint16_t& u : s->string) u = r.U16();
  s->lastKey = r.S32();
  s->currentKey = r.S32();
  r.Bytes(s->keyDown, sizeof s->keyDown);
  r.Bytes(s->keyReleased, sizeof s->keyReleased);
  r.Bytes(s->keyPressed, sizeof s->keyPressed);
  for (int32_t& b : s->lastButton) b = r.S32();
  for (int32_t& b : s->currentButton) b = r.S32();
  r.Bytes(s->mouseDown, sizeof s->mouseDown);
  r.Bytes(s->mouseReleased, sizeof s->mouseReleased);
  r.Bytes(s->mousePressed, sizeof s->mousePressed);
  r.Bytes(s->wheelUp, sizeof s->wheelUp);
  r.Bytes(s->wheelDown, sizeof s->wheelDown);
  s->cursorX = r.S32();
  s->cursorY = r.S32();
  s->recordedX = r.S32();
  s->recordedY = r.S32();
}

bool Flags(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] > 1) return false;
  return true;
}

// Whether a record could have come from a run: flags 0 or 1, a terminated
// string, keys and buttons in their ranges.
bool Plausible(const uint8_t* record) {
  InputStep s{};
  Decode(record, &s);
  bool terminated = false;
  for (uint16_t u : s.string) terminated = terminated || u == 0;
  if (!terminated || !IO_ValidKey(s.currentKey)) return false;
  for (int d = 0; d < IO_DEVICE_COUNT; ++d)
    if (s.currentButton[d] < 0 || s.currentButton[d] > 3 || s.lastButton[d] < 0 || s.lastButton[d] > 3) return false;
  return Flags(s.keyDown, sizeof s.keyDown) && Flags(s.keyPressed, sizeof s.keyPressed) &&
         Flags(s.keyReleased, sizeof s.keyReleased) && Flags(s.mouseDown, sizeof s.mouseDown) &&
         Flags(s.mousePressed, sizeof s.mousePressed) && Flags(s.mouseReleased, sizeof s.mouseReleased) &&
         Flags(s.wheelUp, sizeof s.wheelUp) && Flags(s.wheelDown, sizeof s.wheelDown);
}

void Close() {
  if (s.file) std::fclose(s.file);
  s = {};
}

// The header and every record of an open playback file; null when sound,
// else the reason.
const char* Check(FILE* f, uint64_t* records) {
  uint8_t header[kHeaderSize];
  if (std::fread(header, 1, kHeaderSize, f) != kHeaderSize || std::memcmp(header, kMarker, sizeof kMarker) != 0)
    return "not an input recording";
  Reader r{header + sizeof kMarker};
  const int32_t version = r.S32(), size = r.S32();
  if (version != int32_t(kVersion) || size != int32_t(kRecordSize)) return "an input recording of another format";
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return "cannot be read";
  if ((static_cast<uint64_t>(st.st_size) - kHeaderSize) % kRecordSize != 0) return "damaged (a step is cut short)";
  *records = (static_cast<uint64_t>(st.st_size) - kHeaderSize) / kRecordSize;
  uint8_t record[kRecordSize];
  while (std::fread(record, 1, kRecordSize, f) == kRecordSize)
    if (!Plausible(record)) return "damaged (a step holds impossible input)";
  if (std::ferror(f)) return "cannot be read";
  return nullptr;
}

}  // namespace

bool IO_Recording() { return s.recording; }
bool IO_PlayingBack() { return s.playback; }
bool IO_PlaybackFinished() { return s.playback && s.remaining == 0; }
void IO_StopRecording() { Close(); }

bool IO_StartRecording(const char* path, const char** why) {
  Close();
  FILE* f = std::fopen(path, "w+b");
  if (!f) {
    if (why) *why = "cannot be written";
    return false;
  }
  std::setvbuf(f, nullptr, _IONBF, 0);
  uint8_t header[kHeaderSize];
  Writer w{header};
  w.Bytes(kMarker, sizeof kMarker);
  w.S32(int32_t(kVersion));
  w.S32(int32_t(kRecordSize));
  if (std::fwrite(header, 1, kHeaderSize, f) != kHeaderSize) {
    std::fclose(f);
    if (why) *why = "cannot be written";
    return false;
  }
  s.file = f;
  s.recording = true;
  return true;
}

bool IO_StartPlayback(const char* path, const char** why) {
  Close();
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    if (why) *why = "cannot be read";
    return false;
  }
  uint64_t records = 0;
  if (const char* fault = Check(f, &records)) {
    std::fclose(f);
    if (why) *why = fault;
    return false;
  }
  std::fseek(f, long(kHeaderSize), SEEK_SET);
  s.file = f;
  s.playback = true;
  s.remaining = records;
  return true;
}

void IO_WriteRecordedStep() {
  if (!s.recording) return;
  uint8_t record[kRecordSize];
  Encode(IO_Step, record);
  if (std::fwrite(record, 1, kRecordSize, s.file) != kRecordSize || std::fflush(s.file) != 0) {
    rel_csol.Output("Input recording: the file cannot be written; recording stops\n");
    Close();
  }
}

// The next recorded step into the step state; false at the end.
bool IO_ReadRecordedStep() {
  if (!s.playback || s.remaining == 0) return false;
  uint8_t record[kRecordSize];
  if (std::fread(record, 1, kRecordSize, s.file) != kRecordSize) return false;
  --s.remaining;
  Decode(record, &IO_Step);
  int32_t n = 0;
  while (n < IO_STRING_MAX && IO_Step.string[n]) ++n;
  IO_StringLength = n;
  // The pointer follows the recording, so the mouse position of a replayed
  // run is the recorded one.
  IO_Step.deviceX[0] = IO_Step.recordedX;
  IO_Step.deviceY[0] = IO_Step.recordedY;
  return true;
}
