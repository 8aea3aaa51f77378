/*
 * Keeps a script map in a save file that only the same machine accepts back unchanged. Saving
 * turns the map into JSON, then Base64, and puts the signature of that Base64 text in front;
 * loading checks the signature before anything is decoded, so a refused file never reaches the
 * JSON reader. Both ways go through DsMap_SecureSignature, so a change to its key, label or layout
 * makes existing files unreadable. The managed blocks made on the way are freed here, except the
 * signature, which its caller frees.
 */
#include "IO/IO_SecureMap.h"

#include <nettle/hmac.h>

#include <cstring>

#include "Base/Base_Base64.h"
#include "Base/Base_String.h"
#include "Value/Value_Main.h"
#include "IO/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Services.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Json.h"

namespace {

// 20 bytes of HMAC-SHA256 keyed with the machine identifier, as 40 digits.
void Tag(const char* machine, const void* data, size_t length, char* out) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, std::strlen(machine), reinterpret_cast<const uint8_t*>(machine));
  hmac_sha256_update(&ctx, length, static_cast<const uint8_t*>(data));
  uint8_t digest[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&ctx, sizeof digest, digest);
  static const char hex[] = "0123456789abcdef";
  // Each byte gives two lower-case digits, high half first: 0xA7 becomes "a7". Exactly 40
  // characters are written and no terminator, so two tags can lie side by side in one block.
  for (int i = 0; i < 20; ++i) {
    out[2 * i] = hex[digest[i] >> 4];
    out[2 * i + 1] = hex[digest[i] & 15];
  }
}

constexpr char MACHINE_LABEL[] = "secure map file: machine";

}  // namespace

char* DsMap_SecureSignature(const char* body, size_t length) {
  char* machine = Platform_GetMachineId();
  auto* sig = static_cast<char*>(MEM_ALLOC(SECURE_SIGNATURE_SIZE + 1));
  // The label is signed without its terminating zero. Its tag is the same for every file of one
  // machine, and the second tag changes with the body.
  Tag(machine, MACHINE_LABEL, sizeof MACHINE_LABEL - 1, sig);
  Tag(machine, body ? body : "", body ? length : 0, sig + 40);
  MemoryManager_Free(machine);
  return sig;
}

bool DsMap_SecureCheck(const char* text, size_t length) {
  // The length is tested first because the subtraction below is unsigned and would wrap for a text
  // shorter than 80.
  if (!text || length < SECURE_SIGNATURE_SIZE) return false;
  char* expected = DsMap_SecureSignature(text + SECURE_SIGNATURE_SIZE, length - SECURE_SIGNATURE_SIZE);
  unsigned diff = 0;
  // The differences are gathered over all 80 characters instead of stopping at the first, so the
  // time taken does not tell where a mismatch lies. Upper-case digits count as different.
  for (size_t i = 0; i < SECURE_SIGNATURE_SIZE; ++i) diff |= static_cast<unsigned char>(expected[i] ^ text[i]);
  MemoryManager_Free(expected);
  return diff == 0;
}

bool DsMap_SecureSave(int32_t map, const char* filename) {
  char* json = nullptr;
  if (!filename || !JSON_EncodeMap(map, &json)) return false;
  size_t n = std::strlen(json) + 1;  // the terminator travels too
  size_t encodedSize = Base64_EncodedSize(n);
  // The body is encoded straight into its final place after the gap for the signature. For the
  // JSON text "{}" n is 3, the body is 4 characters and the file is 84 bytes.
  auto* file = static_cast<char*>(MEM_ALLOC(SECURE_SIGNATURE_SIZE + encodedSize));
  size_t bodyLength = Base64_Encode(json, n, file + SECURE_SIGNATURE_SIZE);
  char* sig = DsMap_SecureSignature(file + SECURE_SIGNATURE_SIZE, bodyLength);
  std::memcpy(file, sig, SECURE_SIGNATURE_SIZE);
  bool ok = LoadSave_WriteSaveFile(filename, file, SECURE_SIGNATURE_SIZE + bodyLength);
  MemoryManager_Free(sig);
  MemoryManager_Free(file);
  MemoryManager_Free(json);
  return ok;
}

int32_t DsMap_SecureLoad(const char* filename) {
  size_t size = 0;
  auto* bytes = reinterpret_cast<char*>(LoadSave_ReadSaveFile(filename, &size));
  if (!bytes) return -1;
  int32_t map = -1;
  if (DsMap_SecureCheck(bytes, size)) {
    // The decoder is given no length, so the body is copied out of the sized file block into a
    // text of its own.
    char* body = String_DuplicateN(bytes + SECURE_SIGNATURE_SIZE, size - SECURE_SIGNATURE_SIZE);
    // Four Base64 characters hold three bytes; the extra 4 cover a last group that is not whole. A
    // body of 4 characters gives a capacity of 7 for its 3 bytes.
    size_t capacity = (size - SECURE_SIGNATURE_SIZE) / 4 * 3 + 4;
    auto* text = static_cast<char*>(MEM_ALLOC(capacity));
    Base64_Decode(body, text, capacity, true);
    map = JSON_DecodeIntoMap(text, -1);
    MemoryManager_Free(text);
    MemoryManager_Free(body);
  }
  MemoryManager_Free(bytes);
  return map;
}
