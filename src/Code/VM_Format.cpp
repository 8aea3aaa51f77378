// The bytecode format's tables, the listing, the debug-info and source-line
// lookups, and the check of bytecode that comes from outside.
#include "Code/VM_Format.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Base_String.h"
#include "Base/Base_UTF8.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase_Services.h"
#include "Code/VM_Decode.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_Image.h"

// Both tables are indexed by the 4-bit type field. Type 15 takes no operand because push.e carries
// its value in the low 16 bits of the word; types 0 and 3 take 8 bytes, so push.d fills 4 + 8 = 12
// bytes.
const uint8_t VM_OperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t VM_ItemSize[16] = {8, 8, 8, 8, 8, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 8};

// The buffer owns its block, its texts and the array that holds them, so a block given to the
// constructor must not be freed by the caller. The texts go before the array, since their pointers
// are read from it.
VMBuffer::~VMBuffer() {
  for (int32_t i = 0; i < stringCount; ++i) MemoryManager_Free(strings[i]);
  MemoryManager_Free(strings);
  MemoryManager_Free(data);
  VM_DecodedFree(decoded.load());
}

// Masks to four bits, so any number is accepted. Types 7 and 15 fall to the default and count as
// 0.
int32_t VM_TypeSize(uint32_t type) {
  switch (type & 15u) {
    case VT_D: case VT_L: return 8;
    case VT_F: case VT_I: case VT_B: case VT_V: case VT_S: return 4;
    default: return 0;
  }
}

const char* VM_OpcodeName(uint32_t op) {
  switch (op & 0xFFu) {
// Normal and shared rows both expand to a case, so two rows with the same byte would not compile.
#define VM_OPCODE_NAME(name, byte, mnemonic, handler) \
  case OP_##name: return mnemonic;
    VM_OPCODES(VM_OPCODE_NAME, VM_OPCODE_NAME)
#undef VM_OPCODE_NAME
    default: return "unknown";
  }
}

const char* VM_TypeName(uint32_t type) {
  static const char* const kNames[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", "", "", "", "", "", "", "", "", ".e"};
  return kNames[type & 15u];
}

namespace {
const char* BuiltinName(int32_t index) {
  const BuiltinFunction* f = Code_Function_Get(index);
  return f ? f->name : nullptr;
}

void Appendf(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* fmt, ...) {
  // One call adds at most 511 bytes, since vsnprintf cuts what is longer. A long string constant
  // is therefore listed without its tail and closing quote, while the line feed, appended
  // separately, stays.
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  *out += buffer;
}
// Adds nothing when the column is already at or past the goal.
void PadTo(std::string* out, int* column, int to) {
  while (*column < to) {
    *out += ' ';
    ++*column;
  }
}
}  // namespace

int32_t VM_DataStringCount() { return Strings_Count(); }

const char* VM_StringConstant(const VMBuffer* code, int32_t index) {
  // The first comparison also keeps the subtraction from overflowing. A buffer without its own
  // strings has stringBase at INT32_MAX and a count of 0, so its indexes go on to the data file's
  // table.
  if (code && index >= code->stringBase && index - code->stringBase < code->stringCount)
    return code->strings[index - code->stringBase];
  return Strings_Get(index);
}

int32_t VM_DisassembleInstruction(const uint8_t* code, int32_t offset, std::string* out, const VMBuffer* strings) {
  uint32_t word;
  // Copied rather than read through a cast pointer, which would need an aligned address and break
  // the aliasing rules.
  std::memcpy(&word, code + offset, 4);
  const uint32_t op = VM_Op(word), t1 = VM_T1(word), t2 = VM_T2(word);
  const int32_t size = 4 + ((op & VM_OPBIT_OPERAND) ? VM_TypeSize(t1) : 0);
  // The offset prefix is 8 digits and 3 characters, 11 in all. The longest instruction adds 24 hex
  // digits and ends at column 35, one short of the mnemonic's column 36.
  int column = 11;
  Appendf(out, "%08x : ", static_cast<unsigned>(offset));
  for (int32_t i = 0; i < size; ++i) Appendf(out, "%02x", code[offset + i]);
  column += 2 * size;
  PadTo(out, &column, 36);
  const char* name = VM_OpcodeName(op);
  *out += name;
  column += static_cast<int>(std::strlen(name));
  // Bits 0x80 and 0x20 tell how many type suffixes follow. Push (0xC0) gives 0x80 and shows one,
  // pop (0x41) gives 0 and shows two, and branches, which have 0x20 set, show none.
  if ((op & 0xA0u) == 0x80u) {
    *out += VM_TypeName(t1);
    column += 2;
  } else if ((op & 0xA0u) == 0) {
    *out += VM_TypeName(t1);
    *out += VM_TypeName(t2);
    column += 4;
  }
  PadTo(out, &column, 46);
  const uint8_t* operand = code + offset + 4;
  if (op & VM_OPBIT_OPERAND) {
    switch (t1) {
      case VT_D: {
        double d;
        std::memcpy(&d, operand, 8);
        Appendf(out, "%f", d);
        break;
      }
      case VT_F: {
        float f;
        std::memcpy(&f, operand, 4);
        Appendf(out, "%f", static_cast<double>(f));
        break;
      }
      case VT_I: {
        int32_t i;
        std::memcpy(&i, operand, 4);
        // Names are looked up for indexes below 100000; larger ones, such as VM_SCRIPT_EXECUTE,
        // are listed as numbers.
        const char* builtin = (op == OP_CALL && i >= 0 && i < 100000) ? BuiltinName(i) : nullptr;
        if (builtin) Appendf(out, "%s", builtin);
        else Appendf(out, "%d", i);
        break;
      }
      case VT_L: {
        long long l;
        std::memcpy(&l, operand, 8);
        Appendf(out, "%lld", l);
        break;
      }
      case VT_B: {
        int32_t b;
        std::memcpy(&b, operand, 4);
        *out += b == 1 ? "true" : "false";
        break;
      }
      case VT_V: {
        uint32_t ref;
        std::memcpy(&ref, operand, 4);
        if (ref & VM_REF_ADD) *out += "+=";
        const char* var = Code_Services()->variableName(int32_t(ref & VM_REF_ID_MASK));
        if (var) Appendf(out, "$%s$", var);
        else Appendf(out, "$%d$", int32_t(ref & VM_REF_ID_MASK));
        break;
      }
      case VT_S: {
        int32_t index;
        std::memcpy(&index, operand, 4);
        const char* text = VM_StringConstant(strings, index);
        Appendf(out, "\"%s\"", text ? text : "");
        break;
      }
      // The operand pointer must not be read here: this type adds nothing to the size, and the
      // bytes after the word belong to the next instruction.
      case VT_E: Appendf(out, "%d", VM_Imm(word)); break;
      default: break;
    }
  } else if (op & VM_OPBIT_BRANCH) {
    // The distance is counted in words from the branch's own word: at offset 0x10 a distance of -2
    // gives 0x10 - 8 = 0x08.
    Appendf(out, "0x%08x", static_cast<unsigned>(offset + 4 * VM_BranchOffset(word)));
  }
  *out += "\n";
  return offset + size;
}

void VM_Disassemble(const VMBuffer* code, std::string* out) {
  if (!code) return;
  for (int32_t offset = 0; offset + 4 <= code->length;) {
    uint32_t word;
    std::memcpy(&word, code->data + offset, 4);
    // Stops before an instruction whose operand is cut off by the end of the buffer, as the call
    // below reads it without knowing the length.
    if ((VM_Op(word) & VM_OPBIT_OPERAND) && offset + 4 + VM_TypeSize(VM_T1(word)) > code->length) break;
    offset = VM_DisassembleInstruction(code->data, offset, out, code);
  }
}

const VMDebugEntry* VM_DebugInfo_Find(const VMBuffer* debugInfo, int32_t offset) {
  if (!debugInfo || !debugInfo->data) return nullptr;
  const VMDebugEntry* found = nullptr;
  const int32_t n = debugInfo->length / 8;
  const VMDebugEntry* entries = reinterpret_cast<const VMDebugEntry*>(debugInfo->data);
  // Relies on entries sorted by code offset, since the scan ends at the first one beyond the
  // wanted offset. With entries at 0, 12 and 40, offset 20 gives the one at 12; an offset below
  // the first entry gives null.
  for (int32_t i = 0; i < n && entries[i].codeOffset <= offset; ++i) found = &entries[i];
  return found;
}

// Walks backwards from the position, counting line feeds until it meets a marker or the start of
// the text. The name handed out is a new managed block that the caller must free.
int32_t VM_GetLineNumber(const VMDebugEntry* entry, const char* source, char** name) {
  if (name) *name = nullptr;
  if (!entry || !source) return -1;
  const int32_t length = static_cast<int32_t>(std::strlen(source));
  int32_t p = entry->sourcePosition;
  if (p > length) p = length - 1;
  if (p < 0) return -1;
  int32_t count = 0;
  // Byte 0 is examined too: a text that begins with a line feed has its
  // first statement on line 2, as the tree interpreter counts.
  for (int32_t at = p; at >= 0;) {
    if (source[at] == '\n') {
      // A marker is recognised right after a line feed. The name starts 7 bytes on: one for the
      // line feed and six for the marker word with its space.
      if (std::strncmp(source + at + 1, "#line ", 6) == 0) {
        const char* start = source + at + 7;
        const char* end = start;
        while (*end && !std::isspace(static_cast<unsigned char>(*end))) ++end;
        if (name) *name = String_DuplicateN(start, static_cast<size_t>(end - start));
        const char* number = end;
        while (*number && std::isspace(static_cast<unsigned char>(*number))) ++number;
        // N is the number of the line after the marker. With "#line foo 10" and the position on
        // the next line, one line feed was counted before the marker's own, so the result is 10 +
        // 1 - 1 = 10.
        return static_cast<int32_t>(std::strtol(number, nullptr, 10)) + count - 1;
      }
      ++count;
    }
    // Step back one character (over UTF-8 continuation bytes).
    --at;
    while (at > 0 && (static_cast<unsigned char>(source[at]) & 0xC0u) == 0x80u) --at;
  }
  return count + 1;
}

const char* VM_GetSourceLine(const VMDebugEntry* entry, const char* source) {
  static char line[256];
  if (!entry || !source) return "<unknown source line>";
  const int32_t n = static_cast<int32_t>(UTF8_Length(source));
  int32_t c = entry->sourcePosition;
  if (c > n) c = n - 1;
  const char* at = source;
  const char* lineStart = source;
  // The line start moves behind each line feed passed on the way, so it ends at the last one
  // before the position.
  for (int32_t i = 0; i < c && *at; ++i) {
    uint32_t ch = UTF8_Decode(&at);
    if (ch == '\n') lineStart = at;
  }
  char* out = line;
  const char* from = lineStart;
  while (*from && *from != '\r' && out - line < 255) {
    uint32_t ch = UTF8_Decode(&from);
    if (ch >= 65536) ch = '?';
    // Tested before encoding, so a multi-byte character is left out whole rather than split, and
    // the last of the 256 bytes stays free for the terminator.
    if (out - line + UTF8_EncodedSize(ch) > 255) break;
    UTF8_Encode(&out, ch);
  }
  *out = '\0';
  return line;
}

// ---- validation of bytecode from outside -----------------------------------

bool VM_Validate(const VMBuffer* code, char* error, size_t size) {
  // Returns false so that a check can report and clear ok in one assignment, which also ends the
  // loop it stands in.
  auto fail = [&](int32_t offset, const char* what) {
    std::snprintf(error, size, "damaged bytecode at offset %d: %s", offset, what);
    return false;
  };
  if (!code || code->length == 0) return true;
  if (!code->data || code->length < 0 || (code->length & 3)) return fail(0, "length is not a whole number of words");
  const int32_t length = code->length;
  // First pass: mark every instruction start.
  uint8_t* starts = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length / 4 + 1)));
  bool ok = true;
  for (int32_t offset = 0; offset < length && ok;) {
    uint32_t word;
    std::memcpy(&word, code->data + offset, 4);
    starts[offset / 4] = 1;
    int32_t next = offset + 4 + ((VM_Op(word) & VM_OPBIT_OPERAND) ? VM_OperandSize[VM_T1(word)] : 0);
    if (next > length) ok = fail(offset, "operand runs past the end");
    offset = next;
  }
  const CodeServices* services = Code_Services();
  // A second pass is needed because a forward branch can be judged once the instruction starts
  // after it are known.
  for (int32_t offset = 0; offset < length && ok;) {
    uint32_t word;
    std::memcpy(&word, code->data + offset, 4);
    const uint32_t op = VM_Op(word), t1 = VM_T1(word), t2 = VM_T2(word);
    const uint8_t* operand = code->data + offset + 4;
    int32_t value = 0;
    // Only an operand that is there (push.e carries its value in the word).
    if ((op & VM_OPBIT_OPERAND) && VM_OperandSize[t1] >= 4) std::memcpy(&value, operand, 4);
    switch (op) {
      case OP_B: case OP_BT: case OP_BF: case OP_PUSHENV: case OP_POPENV: {
        // The low bits of this word are a flag pattern, not a distance: read as one they would
        // give -1048576 words and fail the check below.
        if (word == VM_POPENV_EARLY) break;
        // Worked out in 64 bits, so a far target cannot wrap round into the valid range.
        int64_t target = int64_t(offset) + 4 * int64_t(VM_BranchOffset(word));
        // A branch may lead to the end of the code (the run ends there).
        if (target < 0 || target > length || (target < length && !starts[target / 4]))
          ok = fail(offset, "branch target is not an instruction");
        break;
      }
      case OP_PUSH:
        if (t1 == VT_S && !(value >= code->stringBase && value - code->stringBase < code->stringCount) &&
            !(value >= 0 && value < VM_DataStringCount()))
          ok = fail(offset, "string index outside the string table");
        else if (t1 == VT_WATCH) ok = fail(offset, "watch strings outside a watch");
        break;
      case OP_POP:
        if (t1 != VT_V && t1 != VT_I) ok = fail(offset, "malformed pop");
        else if (t2 > VT_S) ok = fail(offset, "bad value type");
        break;
      case OP_CALL:
        // An answer of -100 from functionArgCount counts as an unknown function. Indexes from
        // 100000 up are accepted without this lookup.
        if (t1 != VT_I) ok = fail(offset, "call without an integer operand");
        else if (value < 0) ok = fail(offset, "negative function index");
        else if (value < 100000 && services->functionArgCount(value) == -100)
          ok = fail(offset, "unknown built-in function");
        else if ((word & 0xFFFFu) > 16) ok = fail(offset, "more than 16 arguments");
        break;
      case OP_CONV:
        // A conversion to the same type is refused too; the generator's ConvertTop emits none.
        if (t1 > VT_S || t2 > VT_S || t1 == t2) ok = fail(offset, "bad conversion");
        break;
      default: break;
    }
    offset += 4 + ((op & VM_OPBIT_OPERAND) ? VM_OperandSize[t1] : 0);
  }
  // Failures clear ok instead of returning, so both outcomes reach this release.
  MemoryManager_Free(starts);
  return ok;
}
