// The hot paths of compiled code: value copy and release, string joining,
// array element access, comparisons and a built-in call by index.
#include <benchmark/benchmark.h>

#include "Value/Value_Array.h"
#include "Code/Code_Compiled.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Value/Value_Operators.h"
#include "Value/Value_Main.h"
#include "Value/Value_Rules.h"
#include "Function/Function_Math.h"

namespace {

// The benchmarks build their operands before the timed loop, so setup stays out of the
// measurement; the number join is the exception and starts a fresh string in each iteration.
// DoNotOptimize keeps the compiler from dropping results that nothing reads. The built-in calls
// look their function up by name once, here, and pass only the index inside the loop. The first
// lookup also registers the math functions, and the static flag keeps later benchmarks from
// registering them again.
int BuiltinIndex(const char* name) {
  static bool registered = false;
  if (!registered) {
    Function_Math_Register();
    registered = true;
  }
  int index = -1;
  Code_Function_Find(name, &index);
  return index;
}

}  // namespace

static void BM_ValueCopyReleaseReal(benchmark::State& state) {
  ScriptValue src = Value_MakeReal(3.5);
  ScriptValue dst = Value_MakeUndefined();
  for (auto _ : state) {
    Value_Copy(&dst, &src);
    benchmark::DoNotOptimize(dst);
    // Part of the timed pair: each copy starts from a dst that has already been released.
    ReleaseValue(&dst);
  }
}
BENCHMARK(BM_ValueCopyReleaseReal);

static void BM_ValueCopyReleaseString(benchmark::State& state) {
  ScriptValue src = Value_MakeUndefined();
  Value_SetString(&src, "/data/Doll/TestEnemy/template.dat");
  ScriptValue dst = Value_MakeUndefined();
  for (auto _ : state) {
    Value_Copy(&dst, &src);
    benchmark::DoNotOptimize(dst);
    ReleaseValue(&dst);
  }
  // src keeps its string through the whole loop, so it is released only once, here.
  ReleaseValue(&src);
}
BENCHMARK(BM_ValueCopyReleaseString);

static void BM_ValueCopyReleaseArray(benchmark::State& state) {
  ScriptValue src = Value_MakeUndefined();
  double reals[] = {1, 2, 3, 4};
  // The count must match the four values in reals.
  ScriptArray_FromReals(&src, 4, reals);
  ScriptValue dst = Value_MakeUndefined();
  for (auto _ : state) {
    Value_Copy(&dst, &src);
    benchmark::DoNotOptimize(dst);
    ReleaseValue(&dst);
  }
  ReleaseValue(&src);
}
BENCHMARK(BM_ValueCopyReleaseArray);

// rootDir + "/data/Doll/" as compiled code joins paths.
static void BM_StringConcat(benchmark::State& state) {
  ScriptValue a = Value_MakeUndefined(), b = Value_MakeUndefined(), r = Value_MakeUndefined();
  Value_SetString(&a, "/home/player/.local/share/varnu");
  Value_SetString(&b, "/data/Doll/");
  for (auto _ : state) {
    // r still holds the previous result on every pass after the first, so dealing with that old
    // string is timed too.
    ValueAdd(&r, &a, &b);
    benchmark::DoNotOptimize(r);
  }
  ReleaseValue(&a);
  ReleaseValue(&b);
  ReleaseValue(&r);
}
BENCHMARK(BM_StringConcat);

static void BM_ArrayElementReadWrite(benchmark::State& state) {
  ScriptValue a = Value_MakeUndefined();
  // Fills elements 0 to 63 with reals, so the loop can use the real field without checking the
  // kind and never reaches a missing element.
  for (int i = 0; i < 64; ++i) Value_SetReal(Value_GetArrayElementForWrite(&a, i), i);
  int i = 0;
  for (auto _ : state) {
    ScriptValue* e = Value_GetArrayElementForWrite(&a, i);
    // Pairs each element with its mirror: i = 0 makes 0 + 63 = 63, and i = 63 later adds that new
    // 63 to its own, giving 126.
    e->real += ReadArrayElement(&a, 63 - i)->real;
    // Wraps 63 back to 0; the mask works because 64 is a power of two.
    i = (i + 1) & 63;
  }
  ReleaseValue(&a);
}
BENCHMARK(BM_ArrayElementReadWrite);

static void BM_KindCheckedEquality(benchmark::State& state) {
  // The operands are close but distinct doubles, so identical bits cannot settle the comparison.
  ScriptValue a = Value_MakeReal(1.0), b = Value_MakeReal(1.0 + 1e-12);
  for (auto _ : state) benchmark::DoNotOptimize(Value_CompareEq(&a, &b));
}
BENCHMARK(BM_KindCheckedEquality);

// max(a, b) through the call service: copies, the call, releases.
static void BM_CallBuiltinReals(benchmark::State& state) {
  int index = BuiltinIndex("max");
  ScriptValue a = Value_MakeReal(3), b = Value_MakeReal(4), r = Value_MakeUndefined();
  ScriptValue* args[] = {&a, &b};
  for (auto _ : state) {
    VM_CallBuiltin(nullptr, nullptr, &r, 2, index, args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CallBuiltinReals);

// is_undefined(text): the copy of a string argument dominates.
static void BM_CallBuiltinString(benchmark::State& state) {
  int index = BuiltinIndex("is_undefined");
  ScriptValue a = Value_MakeUndefined(), r = Value_MakeUndefined();
  Value_SetString(&a, "TestEnemy");
  ScriptValue* args[] = {&a};
  for (auto _ : state) {
    VM_CallBuiltin(nullptr, nullptr, &r, 1, index, args);
    benchmark::DoNotOptimize(r);
  }
  ReleaseValue(&a);
}
BENCHMARK(BM_CallBuiltinString);

// Joining 200,000 numbers one by one with += in compiled code (the string
// grows in place), and the same join through the bytecode machine.
static void BM_JoinNumbersCompiled(benchmark::State& state) {
  for (auto _ : state) {
    // Declared inside the loop so that the text does not carry over and grow between iterations.
    cvx::Local s("");
    for (int i = 0; i < 200000; ++i) cvx::AddAssign(s, cvx::Str(double(i)));
    benchmark::DoNotOptimize(s.Value().str);
  }
}
BENCHMARK(BM_JoinNumbersCompiled)->Unit(benchmark::kMillisecond);
