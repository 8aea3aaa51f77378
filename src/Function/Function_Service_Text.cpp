// Base64 text and the MD5 and SHA-1 digests of texts and files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Base_Base64.h"
#include "Base/Base_Digest.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Function.h"
#include "Function/Function_Service_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_Files.h"

namespace {

// The one text argument, or null (the result is then a string without text).
const char* TextArg(int argc, const ScriptValue* args) {
  // The count is tested first, so args[0] is not read in a call without arguments.
  if (argc != 1 || args[0].Kind() != VALUE_STRING) return nullptr;
  return args[0].str;
}

// Handlers call this first, so each early return leaves a string result.
void NoText(ScriptValue* result) { Value_SetString(result, nullptr); }

BUILTIN(F_Base64Encode) {
  NoText(result);
  const char* text = TextArg(argc, args);
  if (!text) return;
  const size_t length = std::strlen(text);
  // The buffer passes to the result at the end, so nothing here frees it.
  auto* out = static_cast<char*>(MEM_ALLOC(Base64_EncodedSize(length)));
  Base64_Encode(text, length, out);
  Value_SetStringOwned(result, out);
}

// The decoded bytes up to their first NUL.
BUILTIN(F_Base64Decode) {
  NoText(result);
  const char* text = TextArg(argc, args);
  if (!text) return;
  // Four characters decode to three bytes; the extra 4 covers a partial group and the NUL. Ten
  // characters give 10 / 4 * 3 + 4 = 10, for at most 7 decoded bytes.
  const size_t capacity = std::strlen(text) / 4 * 3 + 4;
  auto* out = static_cast<char*>(MEM_ALLOC(capacity));
  // The decoder is offered one byte less than the capacity, so this zero fill guarantees a
  // terminator.
  std::memset(out, 0, capacity);
  Base64_Decode(text, out, capacity - 1, true);
  Value_SetStringOwned(result, out);
}

// The text as little-endian UTF-16 units; characters beyond the basic plane
// become surrogate pairs rather than losing their high bits.
std::vector<uint8_t> Utf16Bytes(const char* text) {
  // Only the units go in, with no byte order mark or terminator: "A" gives 41 00.
  std::vector<uint8_t> bytes;
  const char* p = text;
  auto unit = [&bytes](uint32_t u) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
  };
  // The loop relies on UTF8_Decode moving p past the character it read.
  while (*p) {
    uint32_t code = UTF8_Decode(&p);
    // U+1F600 becomes 0xF600 here, which splits into 0xD83D and 0xDE00, stored as 3D D8 00 DE.
    if (code >= 0x10000) {
      code -= 0x10000;
      unit(0xD800 | (code >> 10));
      unit(0xDC00 | (code & 0x3FF));
    } else {
      unit(code);
    }
  }
  return bytes;
}

// Finishes the context, so it must be the last use of it after the final update.
std::string Md5Hex(MD5Context* md5) {
  MD5_Final(md5);
  char hex[2 * MD5_DIGEST_SIZE + 1];
  // Each call writes two digits and a NUL, which the next call overwrites; the last NUL ends the
  // string.
  for (int i = 0; i < MD5_DIGEST_SIZE; ++i) std::snprintf(hex + 2 * i, 3, "%02x", md5->digest[i]);
  return hex;
}

std::string Sha1Hex(SHA1Context* sha) {
  SHA1_Result(sha);
  char hex[41];
  // Five 32-bit words of eight digits make 40 characters plus the NUL. The zero padding keeps
  // every word at full width.
  for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08x", static_cast<unsigned>(sha->digest[i]));
  return hex;
}

enum class Digest { Md5, Sha1 };

std::string DigestOf(Digest kind, const void* bytes, size_t count) {
  if (kind == Digest::Md5) {
    MD5Context md5;
    MD5_Init(&md5);
    MD5_Update(&md5, bytes, count);
    return Md5Hex(&md5);
  }
  SHA1Context sha;
  SHA1_Reset(&sha);
  SHA1_Input(&sha, bytes, count);
  return Sha1Hex(&sha);
}

// Empty text still gets a digest, that of zero bytes; only a missing text argument leaves the
// result without text.
void DigestText(ScriptValue* result, int argc, const ScriptValue* args, Digest kind, bool utf16) {
  NoText(result);
  const char* text = TextArg(argc, args);
  if (!text) return;
  if (utf16) {
    const std::vector<uint8_t> bytes = Utf16Bytes(text);
    Value_SetString(result, DigestOf(kind, bytes.data(), bytes.size()).c_str());
  } else {
    Value_SetString(result, DigestOf(kind, text, std::strlen(text)).c_str());
  }
}

// The file in the save area, else beside the game, read in 2,048-byte
// pieces; false when it is in neither place or cannot be read.
bool DigestFile(const char* name, Digest kind, std::string* hex) {
  const ServiceFileSystem* files = Services_Files();
  char path[SERVICE_PATH_SIZE];
  bool found = false;
  // A saved file hides a bundled one of the same name, and if its path cannot be built the bundle
  // is not tried.
  if (files->saveFileExists(name)) {
    found = files->savePath(path, sizeof path, name);
  } else if (files->bundleFileExists(name)) {
    found = files->bundlePath(path, sizeof path, name);
  }
  if (!found) return false;
  FILE* f = File_OpenRegular(path, "rb");
  if (!f) return false;
  MD5Context md5;
  SHA1Context sha;
  // Both contexts are started, but only the one chosen by kind is fed and finished.
  MD5_Init(&md5);
  SHA1_Reset(&sha);
  uint8_t piece[2048];
  size_t n;
  // A 5,000-byte file arrives as 2,048, 2,048 and 904 bytes. Zero means either the end or an
  // error, hence the ferror test below.
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
    if (kind == Digest::Md5) {
      MD5_Update(&md5, piece, n);
    } else {
      SHA1_Input(&sha, piece, n);
    }
  }
  // The error flag has to be read before fclose, which ends the stream's life.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  *hex = kind == Digest::Md5 ? Md5Hex(&md5) : Sha1Hex(&sha);
  return true;
}

// A missing or unreadable file reports nothing; the script just gets a string without text.
void DigestFileRoutine(ScriptValue* result, int argc, const ScriptValue* args, Digest kind) {
  NoText(result);
  const char* name = TextArg(argc, args);
  std::string hex;
  if (name && DigestFile(name, kind, &hex)) Value_SetString(result, hex.c_str());
}

BUILTIN(F_Md5StringUtf8) { DigestText(result, argc, args, Digest::Md5, false); }
BUILTIN(F_Md5StringUnicode) { DigestText(result, argc, args, Digest::Md5, true); }
BUILTIN(F_Sha1StringUtf8) { DigestText(result, argc, args, Digest::Sha1, false); }
BUILTIN(F_Sha1StringUnicode) { DigestText(result, argc, args, Digest::Sha1, true); }
BUILTIN(F_Md5File) { DigestFileRoutine(result, argc, args, Digest::Md5); }
BUILTIN(F_Sha1File) { DigestFileRoutine(result, argc, args, Digest::Sha1); }

}  // namespace

void Function_Service_RegisterText() {
  static const BuiltinEntry entries[] = {
      {"base64_encode", F_Base64Encode, 1},
      {"base64_decode", F_Base64Decode, 1},
      {"md5_string_utf8", F_Md5StringUtf8, 1},
      {"md5_string_unicode", F_Md5StringUnicode, 1},
      {"md5_file", F_Md5File, 1},
      {"sha1_string_utf8", F_Sha1StringUtf8, 1},
      {"sha1_string_unicode", F_Sha1StringUnicode, 1},
      {"sha1_file", F_Sha1File, 1},
  };
  Code_Function_AddAll(entries);
}
