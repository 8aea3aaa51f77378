// Loads arbitrary bytes as a buffer file with buffer_load, then reads every
// data type from the buffer with buffer_read and buffer_peek, and from a copy
// of it in the kind and alignment the input's first bytes choose: no read,
// peek, seek or string may leave the block.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Files.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Function/Function_Buffer.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Value/Value_Error.h"

namespace {

std::string g_folder;
int g_load, g_read, g_peek, g_seek, g_delete;

void Setup() {
  if (!g_folder.empty()) return;
  char pattern[] = "/tmp/vx_fuzz_buffer_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  g_folder = pattern;
  BufferFiles_SetRoots(g_folder.c_str(), g_folder.c_str());
  // Files no buffer takes: one a byte past the largest buffer (sparse, no
  // disk) and a link to a device. Each input also asks for them.
  const std::string past = g_folder + "/past.bin";
  FILE* big = std::fopen(past.c_str(), "wb");
  if (!big || ftruncate(fileno(big), off_t(BUFFER_MAX_SIZE) + 1) != 0) abort();
  std::fclose(big);
  if (symlink("/dev/zero", (g_folder + "/zero.bin").c_str()) != 0) abort();
  Value_Error_SetShowErrors(false);
  dbg_csol.SetEchoToStdout(false);  // each refusal is reported
  rel_csol.SetEchoToStdout(false);
  Function_Buffer_Register();
  if (!Code_Function_Find("buffer_load", &g_load) || !Code_Function_Find("buffer_read", &g_read) ||
      !Code_Function_Find("buffer_peek", &g_peek) || !Code_Function_Find("buffer_seek", &g_seek) ||
      !Code_Function_Find("buffer_delete", &g_delete)) {
    abort();
  }
}

// Calls a buffer built-in with real arguments (a text first for buffer_load).
double Call(int function, std::initializer_list<double> reals, const char* text = nullptr) {
  ScriptValue args[4];
  ScriptValue* pointers[4];
  int n = 0;
  if (text) {
    args[n] = Value_MakeUndefined();
    Value_SetString(&args[n], text);
    pointers[n] = &args[n];
    ++n;
  }
  for (double d : reals) {
    args[n] = Value_MakeReal(d);
    pointers[n] = &args[n];
    ++n;
  }
  ScriptValue result = Value_MakeUndefined();
  VM_CallBuiltin(nullptr, nullptr, &result, n, function, pointers);
  double value = result.Kind() == VALUE_REAL ? result.real : 0.0;
  ReleaseValue(&result);
  for (int i = 0; i < n; ++i) ReleaseValue(&args[i]);
  return value;
}

void ReadWithBuiltins(int index, int32_t size, int32_t seed) {
  for (int type = 0; type <= 14; ++type) {
    Call(g_seek, {double(index), 0, 0});
    for (int32_t i = 0; i <= size + 1; ++i) {
      if (Call(g_read, {double(index), double(type)}) == BUFFER_READ_PAST_END) break;
    }
    Call(g_peek, {double(index), double(seed), double(type)});
    Call(g_peek, {double(index), double(size) - 1, double(type)});
  }
}

void ReadEverything(IBuffer* b, int32_t seed) {
  ScriptValue out = Value_MakeReal(0.0);
  for (int type = 0; type <= 14; ++type) {
    b->Seek(0, 0);
    // Every read moves on at least one byte or stops at the end, so size + 2
    // reads reach it.
    for (int32_t i = 0; i <= b->Size() + 1; ++i) {
      int result = b->Read(type, &out);
      bool end = out.Kind() == VALUE_REAL && out.real == BUFFER_READ_PAST_END;
      if (result != BUFFER_OK || end) break;
    }
    b->Peek(seed, type, &out);
    b->Peek(b->Size() - 1, type, &out);
    b->Seek(1, seed);
    b->Read(type, &out);
  }
  char* text = nullptr;
  b->Seek(0, 0);
  for (int32_t i = 0; i <= b->Size() && (text = b->ReadString()) != nullptr; ++i) {
    MemoryManager_Free(text);
    text = nullptr;
  }
  MemoryManager_Free(text);
  ReleaseValue(&out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  const std::string path = g_folder + "/input.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);

  // Refused before a byte is read, whatever the input.
  if (Call(g_load, {}, "past.bin") != -1 || Call(g_load, {}, "zero.bin") != -1) abort();
  int index = static_cast<int>(Call(g_load, {}, "input.bin"));
  IBuffer* loaded = Buffer_Get(index);
  if (!loaded || loaded->Size() != static_cast<int32_t>(size)) abort();

  int32_t seed = 0;
  for (size_t i = 0; i < size && i < 4; ++i) seed = static_cast<int32_t>((static_cast<uint32_t>(seed) << 8) | data[i]);
  ReadWithBuiltins(index, loaded->Size(), seed);
  ReadEverything(loaded, seed);

  const int32_t kind = size ? data[0] % 5 : BUFFER_GROW;
  const int32_t alignment = 1 << (size > 1 ? data[1] % 11 : 0);
  int copy = Buffer_Create(loaded->Size(), kind, alignment);
  if (IBuffer* b = Buffer_Get(copy)) {
    loaded->Copy(0, -1, b, 0);
    ReadEverything(b, seed);
  }
  Buffer_Free(copy);
  Call(g_delete, {double(index)});
  return 0;
}
