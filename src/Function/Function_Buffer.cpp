// The buffer built-ins: thin layers over the buffer operations. Each sets its
// default result, checks its arguments, finds the buffer and calls one
// operation.
#include "Function/Function_Buffer.h"

#include <cstdio>

#include "IO/IO_BufferAsync.h"
#include "Buffer/Buffer_Class.h"
#include "Buffer/Buffer_Codec.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Args.h"
#include "Value/Value_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Buffer_Args.h"

namespace buffer_builtins {

void Error(const char* text) { Code_Error_Report(text, false); }

// The length of kinds is the exact argument count, so "rr*" demands three. A '*' matches neither
// test below and lets its argument through unchecked; the built-in must then test that one itself,
// as the typed writes do with ValueFitsType. The first fault found is the one reported.
bool Check(int argc, const ScriptValue* args, const char* kinds, const char* prefix) {
  char text[CODE_ERROR_TEXT_SIZE];
  int count = 0;
  while (kinds[count]) ++count;
  const char* fault = nullptr;
  if (argc != count) {
    fault = "Illegal argument count";
  } else {
    // This loop runs only when the count is right, so args[i] is never read past the arguments
    // given.
    for (int i = 0; i < count && !fault; ++i) {
      if (kinds[i] == 'r' && args[i].Kind() != VALUE_REAL) fault = "Illegal argument type";
      if (kinds[i] == 's' && args[i].Kind() != VALUE_STRING) fault = "Illegal argument type";
    }
  }
  if (!fault) return true;
  if (prefix) {
    std::snprintf(text, sizeof text, "%s: %s", prefix, fault);
    Error(text);
  } else {
    Error(fault);
  }
  return false;
}

// Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. Limits that matter for the fraction
// must be tested before this call, as buffer_create does.
int32_t Int(const ScriptValue* args, int n) { return Buffer_TruncToInt32(Buffer_ValueNumber(&args[n])); }

// A null return has already been reported, so callers just return and leave their default result
// standing. The index is truncated first, so 1.7 finds buffer 1.
IBuffer* BufferArg(const ScriptValue* args, int n, const char* message) {
  IBuffer* buffer = Buffer_Get(Int(args, n));
  if (!buffer) Error(message);
  return buffer;
}

// The match is strict in both directions: a text type refuses a real, and any other type refuses a
// string. No conversion is tried.
bool ValueFitsType(int type, const ScriptValue* value) {
  const bool text = type == BUFFER_STRING || type == BUFFER_TEXT;
  return value->Kind() == (text ? VALUE_STRING : VALUE_REAL);
}

}  // namespace buffer_builtins

using namespace buffer_builtins;

namespace {

// Reads the string member without testing the kind, so Check must have accepted an 's' at this
// position first.
const char* Text(const ScriptValue* args, int n) { return args[n].str; }

BUILTIN(F_BufferCreate) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrr", "buffer_create")) return;
  // Both limits are compared before truncation: 0.5 is no size.
  const double size = args[0].real, alignment = args[2].real;
  // Written as !(size >= 1) so that NaN is refused too; size < 1 would be false for NaN and let it
  // pass. The upper limit is compared as a double, before Int narrows the value to 32 bits.
  if (!(size >= 1) || size > static_cast<double>(BUFFER_MAX_SIZE)) {
    Error("buffer_create: Illegal size");
    return;
  }
  // The negated range turns NaN away in the same manner as the size test.
  if (!(alignment >= 1 && alignment <= BUFFER_MAX_ALIGNMENT)) {
    Error("buffer_create: Illegal alignment size");
    return;
  }
  int index = Buffer_Create(Int(args, 0), Int(args, 1), Int(args, 2));
  // A negative index means no buffer was made, and the -1 stored at the start remains the answer.
  if (index >= 0) Value_SetReal(result, index);
}

BUILTIN(F_BufferDelete) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "r")) return;
  Buffer_Free(Int(args, 0));  // nothing there: nothing to do, and no message
}

BUILTIN(F_BufferWrite) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rr*")) return;
  IBuffer* b = BufferArg(args, 0);
  if (!b) return;
  const int type = Int(args, 1);
  // The '*' in the kinds left the value unchecked. What it must be depends on the type argument,
  // so it can be tested only here.
  if (!ValueFitsType(type, &args[2])) {
    Error("Wrong cvx type for buffer type");
    return;
  }
  // What Write returns replaces the default -1, so the script sees the outcome of the write
  // itself.
  Value_SetReal(result, b->Write(type, &args[2]));
}

BUILTIN(F_BufferRead) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rr")) return;
  // Read stores the value in result itself; the 0 set above is what remains when the index finds
  // no buffer.
  if (IBuffer* b = BufferArg(args, 0)) b->Read(Int(args, 1), result);
}

BUILTIN(F_BufferPoke) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rrr*")) return;
  IBuffer* b = BufferArg(args, 0);
  if (!b) return;
  const int type = Int(args, 2);
  // The type is the third argument here, after the position, whereas buffer_write has it second.
  if (!ValueFitsType(type, &args[3])) {
    Error("Illegal argument type");
    return;
  }
  b->Poke(Int(args, 1), type, &args[3]);
}

BUILTIN(F_BufferPeek) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->Peek(Int(args, 1), Int(args, 2), result);
}

BUILTIN(F_BufferSeek) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) Value_SetReal(result, b->Seek(Int(args, 1), Int(args, 2)));
}

BUILTIN(F_BufferSave) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rs")) return;
  // Equals buffer_save_ext with 0 and -1 as its last two arguments.
  if (IBuffer* b = BufferArg(args, 0)) b->Save(Text(args, 1), 0, -1);
}

BUILTIN(F_BufferSaveExt) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rsrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->Save(Text(args, 1), Int(args, 2), Int(args, 3));
}

BUILTIN(F_BufferLoad) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "s")) return;
  // Needs no existing buffer: the load makes one, and its index is the result. A negative index is
  // reported and the result stays -1.
  int index = Buffer_LoadNew(Text(args, 0));
  if (index < 0) {
    Error("Cannot load buffer file");
    return;
  }
  Value_SetReal(result, index);
}

BUILTIN(F_BufferLoadExt) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rsr")) return;
  // Equals buffer_load_partial with 0 and -1 in the middle; the last argument of both goes to the
  // same parameter of Load.
  if (IBuffer* b = BufferArg(args, 0)) b->Load(Text(args, 1), 0, -1, Int(args, 2));
}

BUILTIN(F_BufferLoadPartial) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rsrrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->Load(Text(args, 1), Int(args, 2), Int(args, 3), Int(args, 4));
}

// The group built-ins read their arguments with the general readers. They
// are registered with their counts, which the call checks, so that a call
// with fewer arguments never reads past the ones it was given.
// buffer_save_async and buffer_load_async share their argument handling.
void AsyncTransfer(ScriptValue* result, ScriptValue* args,
                   int32_t (*transfer)(int32_t, const char*, int32_t, int32_t)) {
  Value_SetReal(result, -1);
  const int32_t buffer = Arg_GetInt(args, 0);
  const char* name = Arg_GetString(args, 1);
  const int32_t offset = Arg_GetInt(args, 2), size = Arg_GetInt(args, 3);
  // The two callers differ only in the transfer function they pass; its return value becomes the
  // script's result, replacing the -1.
  Value_SetReal(result, transfer(buffer, name, offset, size));
}

BUILTIN(F_BufferSaveAsync) { AsyncTransfer(result, args, BufferAsync_Save); }
BUILTIN(F_BufferLoadAsync) { AsyncTransfer(result, args, BufferAsync_Load); }

BUILTIN(F_BufferAsyncGroupBegin) {
  // The open group is tested before the name is read, so a second begin gets the message whatever
  // its argument is.
  if (BufferAsync_GroupOpen()) {
    BufferAsync_GroupBegin(nullptr);  // "only one buffer group at a time"
    return;
  }
  const char* name = Arg_GetString(args, 0);
  // Without a name no group is opened.
  if (name) BufferAsync_GroupBegin(name);
}

BUILTIN(F_BufferAsyncGroupEnd) {
  Value_SetReal(result, BufferAsync_GroupEnd());
}

BUILTIN(F_BufferAsyncGroupOption) {
  Value_SetReal(result, 0);
  // Check is not used here, so this line guards the reads of args[0] and args[1] itself. A wrong
  // call gives 0 without a message, and the option's value may be of any kind.
  if (argc < 2 || args[0].Kind() != VALUE_STRING) return;
  Value_SetReal(result, BufferAsync_GroupOption(args[0].str, &args[1]));
}

BUILTIN(F_BufferCopy) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rrrrr")) return;
  IBuffer* src = BufferArg(args, 0, "Illegal Source Buffer Index");
  if (!src) return;
  IBuffer* dst = BufferArg(args, 3, "Illegal Source Buffer Index");
  if (!dst) return;
  // Compares the buffers found, not the arguments: 1 and 1.5 both truncate to index 1 and are
  // refused as the same buffer.
  if (src == dst) {
    Error("Source and Destination buffers can't be the same");
    return;
  }
  src->Copy(Int(args, 1), Int(args, 2), dst, Int(args, 4));
}

BUILTIN(F_BufferFill) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rrr*r")) return;
  IBuffer* b = BufferArg(args, 0);
  if (!b) return;
  const int type = Int(args, 2);
  if (!ValueFitsType(type, &args[3])) {
    Error("Illegal argument type");
    return;
  }
  // The order changes on the way: the script's last argument becomes the second parameter of Fill,
  // ahead of the type and the value.
  b->Fill(Int(args, 1), Int(args, 4), type, &args[3]);
}

BUILTIN(F_BufferGetSize) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "r")) return;
  if (IBuffer* b = BufferArg(args, 0)) Value_SetReal(result, b->Size());
}

BUILTIN(F_BufferTell) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "r")) return;
  if (IBuffer* b = BufferArg(args, 0)) Value_SetReal(result, b->Cursor());
}

BUILTIN(F_BufferResize) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->Resize(Int(args, 1));
}

BUILTIN(F_BufferMd5) {
  Value_SetString(result, "");
  if (!Check(argc, args, "rrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->MD5(result, Int(args, 1), Int(args, 2));
}

BUILTIN(F_BufferSha1) {
  Value_SetString(result, "");
  if (!Check(argc, args, "rrr")) return;
  if (IBuffer* b = BufferArg(args, 0)) b->SHA1(result, Int(args, 1), Int(args, 2));
}

BUILTIN(F_BufferBase64Encode) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "rrr")) return;
  // The text is written into result by the buffer; a real -1 instead of a string tells the script
  // that no buffer was found.
  if (IBuffer* b = BufferArg(args, 0)) b->Base64Encode(result, Int(args, 1), Int(args, 2));
}

BUILTIN(F_BufferBase64Decode) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "s")) return;
  // Decodes into a new growing buffer that starts at size 0. It belongs to this function until
  // Buffer_Insert gives it an index, so the failure path has to delete it.
  IBuffer* b = new Buffer_Standard(0, BUFFER_GROW, 1);
  if (!b->Base64Decode(Text(args, 0), 0, -1)) {
    delete b;
    Error("Cannot load buffer file");
    return;
  }
  Value_SetReal(result, Buffer_Insert(b));
}

BUILTIN(F_BufferBase64DecodeExt) {
  Value_SetReal(result, 0);
  if (!Check(argc, args, "rsr")) return;
  // Decodes into a buffer that already exists, with the third argument in the place where
  // buffer_base64_decode passes 0.
  if (IBuffer* b = BufferArg(args, 0)) b->Base64Decode(Text(args, 1), Int(args, 2), -1);
}

BUILTIN(F_BufferSizeof) {
  Value_SetReal(result, -1);
  if (!Check(argc, args, "r")) return;
  // The argument is a buffer type and not an index, so no buffer is looked up.
  Value_SetReal(result, Buffer_TypeSize(Int(args, 0)));
}

BUILTIN(F_BufferGetAddress) {
  // The default is a null pointer and not a number, so the result is of the pointer kind on
  // failure as well.
  Value_SetPointer(result, nullptr);
  if (!Check(argc, args, "r", "buffer_get_address")) return;
  if (IBuffer* b = BufferArg(args, 0, "buffer_get_address: Illegal Buffer Index")) Value_SetPointer(result, b->Data());
}

}  // namespace

void Function_Buffer_Register() {
  static const BuiltinEntry entries[] = {
      {"buffer_create", F_BufferCreate, 3},
      {"buffer_delete", F_BufferDelete, 1},
      {"buffer_write", F_BufferWrite, 3},
      {"buffer_read", F_BufferRead, 2},
      {"buffer_poke", F_BufferPoke, 4},
      {"buffer_peek", F_BufferPeek, 3},
      {"buffer_seek", F_BufferSeek, 3},
      {"buffer_save", F_BufferSave, 2},
      {"buffer_save_ext", F_BufferSaveExt, 4},
      {"buffer_load", F_BufferLoad, 1},
      {"buffer_load_ext", F_BufferLoadExt, 3},
      {"buffer_load_partial", F_BufferLoadPartial, 5},
      BuiltinCountBy({"buffer_save_async", F_BufferSaveAsync, 4}, BUILTIN_COUNT_CALL_MINUS_ONE),
      BuiltinCountBy({"buffer_load_async", F_BufferLoadAsync, 4}, BUILTIN_COUNT_CALL_MINUS_ONE),
      BuiltinCountBy({"buffer_async_group_begin", F_BufferAsyncGroupBegin, 1}, BUILTIN_COUNT_CALL),
      {"buffer_async_group_end", F_BufferAsyncGroupEnd, 0},
      {"buffer_async_group_option", F_BufferAsyncGroupOption, 2},
      {"buffer_copy", F_BufferCopy, 5},
      {"buffer_fill", F_BufferFill, 5},
      {"buffer_get_size", F_BufferGetSize, 1},
      {"buffer_tell", F_BufferTell, 1},
      {"buffer_resize", F_BufferResize, 2},
      {"buffer_md5", F_BufferMd5, 3},
      {"buffer_sha1", F_BufferSha1, 3},
      {"buffer_base64_encode", F_BufferBase64Encode, 3},
      {"buffer_base64_decode", F_BufferBase64Decode, 1},
      {"buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3},
      {"buffer_sizeof", F_BufferSizeof, 1},
      {"buffer_get_address", F_BufferGetAddress, 1},
  };
  // Most bodies verify their own arguments through Check. The rows wrapped in BuiltinCountBy
  // belong to bodies that read args without it, so they must keep a count mode that the call
  // enforces.
  Code_Function_AddAll(entries);
  // Adds the device-layer buffer built-ins too, so one call to Function_Buffer_Register covers the
  // whole family.
  Function_Buffer_RegisterDevice();
}
