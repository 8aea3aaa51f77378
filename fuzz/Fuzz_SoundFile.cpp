// libFuzzer target: arbitrary bytes as a sound file image. The check every
// road runs first (Sound_FileWhole) decides; what it passes goes on to
// freealut's own readers (WAV, AU), which must then stay inside the bytes.
#include <AL/alut.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Sound/Sound_FileCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loaders that decode to memory need no device.
  if (!alutInitWithoutContext(nullptr, nullptr)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* why = nullptr;
  if (!Sound_FileWhole(data, size, &why)) return 0;
  ALenum format = 0;
  ALsizei bytes = 0;
  ALfloat frequency = 0;
  void* samples = alutLoadMemoryFromFileImage(data, ALsizei(size), &format, &bytes, &frequency);
  std::free(samples);
  alutGetError();
  return 0;
}
