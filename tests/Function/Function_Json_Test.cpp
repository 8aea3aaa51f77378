// JSON: decoding into maps and lists with their marks, encoding nested
// structures, whole numbers kept whole, cycles cut.
#include "Function/Function_Json.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Function/Function_FileTestSupport.h"
#include "Platform/Console.h"
#include "Support/Support_Json.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

class Json : public FileBuiltinTest {
 protected:
  const ScriptValue* Member(int32_t map, const char* key) {
    ScriptValue k = MakeString(key);
    DsMapEntry* e = DsMap_Get(map) ? DsMap_Get(map)->Find(&k) : nullptr;
    ReleaseValue(&k);
    return e ? &e->value : nullptr;
  }
  int32_t Decode(const char* text) { return static_cast<int32_t>(Number("json_decode", {text})); }
  // Parses the encoded text back, so the checks do not depend on spacing.
  json_object* Encode(int32_t map) {
    std::string text = Text("json_encode", {map});
    json_object* o = json_tokener_parse(text.c_str());
    EXPECT_NE(o, nullptr) << text;
    return o;
  }
};

TEST_F(Json, DecodeObjectsArraysNestingAndNulls) {
  int32_t m = Decode(R"( {"a": 1.5, "t": true, "f": false, "s": "x", "n": null,
                          "l": [1, null, "two", {"k": [true]}], "o": {"p": null, "q": -2}} )");
  ASSERT_GE(m, 0);
  EXPECT_EQ(DsMap_Get(m)->Size(), 6);  // "n" left out
  EXPECT_EQ(Member(m, "a")->real, 1.5);
  EXPECT_EQ(Member(m, "t")->real, 1.0);
  EXPECT_EQ(Member(m, "f")->real, 0.0);
  EXPECT_STREQ(Member(m, "s")->str, "x");
  EXPECT_EQ(Member(m, "n"), nullptr);

  const ScriptValue* l = Member(m, "l");
  ASSERT_EQ(l->kind, VALUE_REAL | DS_MARK_LIST);
  CDS_List* list = DsList_Get(static_cast<int32_t>(l->real));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size(), 4);
  EXPECT_EQ(list->Get(0)->real, 1.0);
  EXPECT_EQ(list->Get(1)->kind, VALUE_REAL);  // a null element is the real 0
  EXPECT_EQ(list->Get(1)->real, 0.0);
  EXPECT_STREQ(list->Get(2)->str, "two");
  ASSERT_EQ(list->Get(3)->kind, VALUE_REAL | DS_MARK_MAP);
  int32_t inner = static_cast<int32_t>(list->Get(3)->real);
  EXPECT_EQ(Member(inner, "k")->kind, VALUE_REAL | DS_MARK_LIST);

  const ScriptValue* o = Member(m, "o");
  ASSERT_EQ(o->kind, VALUE_REAL | DS_MARK_MAP);
  int32_t om = static_cast<int32_t>(o->real);
  EXPECT_EQ(DsMap_Get(om)->Size(), 1);
  EXPECT_EQ(Member(om, "q")->real, -2.0);

  // Destroying the outer map takes every nested structure with it.
  int32_t lh = static_cast<int32_t>(l->real);
  DsMap_Destroy(m);
  EXPECT_EQ(DsMap_Get(om), nullptr);
  EXPECT_EQ(DsList_Get(lh), nullptr);
}

TEST_F(Json, DecodeWrapsWhatIsNotAnObject) {
  int32_t m = Decode(" [1, 2] ");
  const ScriptValue* d = Member(m, "default");
  ASSERT_EQ(d->kind, VALUE_REAL | DS_MARK_LIST);
  CDS_List* list = DsList_Get(static_cast<int32_t>(d->real));
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ(list->Get(1)->real, 2.0);

  EXPECT_STREQ(Member(Decode("hello world"), "default")->str, "hello world");
  EXPECT_STREQ(Member(static_cast<int32_t>(Number("json_decode", {3.0})), "default")->str, "3.00");
  EXPECT_STREQ(Member(Decode("{broken"), "default")->str, "{broken");  // the second parse
  EXPECT_EQ(Decode("say \"hi\""), -1);                                 // not even as a string
}

TEST_F(Json, WholeNumbersKeepAllTheirBits) {
  int32_t m = Decode(R"({"big": 4294967297, "neg": -8589934593, "max": 9007199254740992,
                         "huge": 18446744073709551615, "dup": 1, "dup": 2})");
  EXPECT_EQ(Member(m, "big")->real, 4294967297.0);
  EXPECT_EQ(Member(m, "neg")->real, -8589934593.0);
  EXPECT_EQ(Member(m, "max")->real, 9007199254740992.0);
  EXPECT_EQ(Member(m, "huge")->real, 18446744073709551615.0);
  EXPECT_EQ(Member(m, "dup")->real, 2.0);  // the value json-c keeps
}

// Whole numbers beyond 64 bits are the nearest real, as a number written
// with a fraction or an exponent is (json-c alone gave the 64-bit bounds);
// digits inside a text stay text.
TEST_F(Json, WholeNumbersBeyond64BitsAreTheNearestReal) {
  struct Row {
    const char* digits;
    double value;
  } rows[] = {
      {"100000000000000000000", 1e20},
      {"-100000000000000000000", -1e20},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"-98765432109876543210987", -9.876543210987654e22},
      {"9223372036854775807", 9223372036854775807.0},
      {"1000000000000000000000.5", 1e21},
      {"1e400", HUGE_VAL},
  };
  for (const Row& row : rows) {
    const std::string text = std::string(R"({"n": )") + row.digits + R"(, "l": [)" + row.digits + R"(, 7], "s": ")" +
                             row.digits + "\"}";
    const int32_t m = Decode(text.c_str());
    ASSERT_GE(m, 0) << row.digits;
    EXPECT_EQ(Member(m, "n")->real, row.value) << row.digits;
    CDS_List* list = DsList_Get(static_cast<int32_t>(Member(m, "l")->real));
    ASSERT_NE(list, nullptr) << row.digits;
    EXPECT_EQ(list->Get(0)->real, row.value) << row.digits;
    EXPECT_EQ(list->Get(1)->real, 7.0) << row.digits;
    EXPECT_STREQ(Member(m, "s")->str, row.digits);
    DS_FreeAll();
  }
  // json-c also takes texts in single quotes.
  const int32_t q = Decode("{'q': '123456789012345678901234', 'n': 123456789012345678901234}");
  ASSERT_GE(q, 0);
  EXPECT_STREQ(Member(q, "q")->str, "123456789012345678901234");
  EXPECT_EQ(Member(q, "n")->real, 1.2345678901234568e23);
}

// A text that begins with a UTF-8 byte-order mark decodes as the text after
// it: an object, a bare array, and through the secure map load's parse.
TEST_F(Json, ByteOrderMarkBeforeTheTextIsPassedOver) {
  const int32_t m = Decode("\xEF\xBB\xBF{\"a\": 1, \"s\": \"\xEF\xBB\xBFkept\"}");
  ASSERT_GE(m, 0);
  EXPECT_EQ(Member(m, "a")->real, 1.0);
  EXPECT_STREQ(Member(m, "s")->str, "\xEF\xBB\xBFkept");  // inside a text it is text
  const int32_t a = Decode("\xEF\xBB\xBF [4, 5]");
  ASSERT_GE(a, 0);
  ASSERT_NE(Member(a, "default"), nullptr);
  EXPECT_EQ(Member(a, "default")->kind, VALUE_REAL | DS_MARK_LIST);
  const int32_t loaded = JSON_DecodeIntoMap("\xEF\xBB\xBF{\"b\": 2}", -1);
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(Member(loaded, "b")->real, 2.0);
}

// Whatever json_decode accepts, json_encode writes whole again: the deepest
// object text with a text at its bottom, and the deepest bare array.
TEST_F(Json, EncodeWritesEveryDepthTheDecoderAccepts) {
  auto strip = [](std::string t) {
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == ' ' || c == '\n'; }), t.end());
    return t;
  };
  std::string objects;
  for (int i = 0; i < JSON_MAX_DECODE_DEPTH; ++i) objects += "{\"a\":";
  objects += "\"bottom\"" + std::string(JSON_MAX_DECODE_DEPTH, '}');
  const std::string arrays = std::string(JSON_MAX_DECODE_DEPTH - 1, '[') + std::string(JSON_MAX_DECODE_DEPTH - 1, ']');
  struct Row {
    const char* what;
    std::string text, encoded;
  } rows[] = {
      {"objects", objects, objects},
      {"a bare array", arrays, "{\"default\":" + arrays + "}"},
  };
  for (const Row& row : rows) {
    log.clear();
    const int32_t m = Decode(row.text.c_str());
    ASSERT_GE(m, 0) << row.what;
    EXPECT_EQ(strip(Text("json_encode", {m})), row.encoded) << row.what;
    // One level more is refused on decoding, not cut on encoding.
    EXPECT_EQ(Decode(("[" + row.text + "]").c_str()), -1) << row.what;
    DS_FreeAll();
  }
}

TEST_F(Json, EncodeNestedListsAndMaps) {
  int32_t m = DsMap_Create();
  int32_t list = DsList_Create();
  int32_t inner = DsMap_Create();
  DsMap_AddReal(inner, "x", 2);
  ScriptValue v = Value_MakeReal(1);
  DsList_Get(list)->Add(&v);
  Value_SetString(&v, "a");
  DsList_Get(list)->Add(&v);
  DsList_AddMap(list, inner);
  DsMap_AddList(m, "list", list);
  DsMap_AddString(m, "name", "n");
  ScriptValue key = Value_MakeReal(7.9);
  Value_SetUndefined(&v);
  DsMap_Get(m)->Add(&key, &v);  // a real key is written truncated; undefined is {}
  Value_SetInt64(&v, 9007199254740993LL);
  DsMap_AddInt64(m, "i64", 9007199254740993LL);
  ReleaseValue(&v);

  json_object* o = Encode(m);
  ASSERT_NE(o, nullptr);
  json_object *l, *n, *seven, *i64;
  ASSERT_TRUE(json_object_object_get_ex(o, "list", &l));
  ASSERT_EQ(json_object_array_length(l), 3u);
  EXPECT_EQ(json_object_get_double(json_object_array_get_idx(l, 0)), 1.0);
  EXPECT_STREQ(json_object_get_string(json_object_array_get_idx(l, 1)), "a");
  json_object* x;
  ASSERT_TRUE(json_object_object_get_ex(json_object_array_get_idx(l, 2), "x", &x));
  EXPECT_EQ(json_object_get_double(x), 2.0);
  ASSERT_TRUE(json_object_object_get_ex(o, "name", &n));
  EXPECT_STREQ(json_object_get_string(n), "n");
  ASSERT_TRUE(json_object_object_get_ex(o, "7", &seven));
  EXPECT_TRUE(json_object_is_type(seven, json_type_object));
  EXPECT_EQ(json_object_object_length(seven), 0);
  ASSERT_TRUE(json_object_object_get_ex(o, "i64", &i64));
  EXPECT_EQ(json_object_get_int64(i64), 9007199254740993LL);
  json_object_put(o);

  // The text of a small map, as json-c prints an object.
  int32_t small = DsMap_Create();
  DsMap_AddString(small, "k", "v");
  EXPECT_EQ(Text("json_encode", {small}), R"({ "k": "v" })");
  EXPECT_EQ(Text("json_encode", {99}), "");
  EXPECT_EQ(Text("json_encode", {-1}), "");
}

TEST_F(Json, EncodeMissingStructuresFlatArraysAndCycles) {
  int32_t m = DsMap_Create();
  int32_t list = DsList_Create();
  int32_t gone = DsList_Create();
  DsMap_AddList(m, "gone", gone);
  DsList_Destroy(gone);
  // A map that holds itself, and a list that holds the map.
  ScriptValue key = MakeString("self");
  ScriptValue self = Value_MakeReal(m);
  self.kind |= DS_MARK_MAP;
  DsMap_Get(m)->Add(&key, &self);
  DsList_AddMap(list, m);
  DsMap_AddList(m, "loop", list);
  // A two-row array value.
  ScriptValue arr = Value_MakeUndefined();
  double row[2] = {1, 2};
  ScriptArray_FromReals(&arr, 2, row);
  ScriptArray* a = arr.arr;
  MEM_SETLENGTH(&a->rows, sizeof(ScriptArrayRow) * 2);
  a->rowCount = 2;
  a->rows[1].count = 1;
  a->rows[1].values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue)));
  a->rows[1].values[0] = Value_MakeReal(3);
  ScriptValue akey = MakeString("arr");
  DsMap_Get(m)->Add(&akey, &arr);

  json_object* o = Encode(m);
  ASSERT_NE(o, nullptr);
  json_object* v;
  ASSERT_TRUE(json_object_object_get_ex(o, "gone", &v));
  EXPECT_EQ(v, nullptr);
  ASSERT_TRUE(json_object_object_get_ex(o, "self", &v));
  EXPECT_EQ(v, nullptr);  // the way back to the map being written
  ASSERT_TRUE(json_object_object_get_ex(o, "loop", &v));
  ASSERT_EQ(json_object_array_length(v), 1u);
  EXPECT_EQ(json_object_array_get_idx(v, 0), nullptr);
  ASSERT_TRUE(json_object_object_get_ex(o, "arr", &v));
  ASSERT_EQ(json_object_array_length(v), 3u);
  EXPECT_EQ(json_object_get_double(json_object_array_get_idx(v, 2)), 3.0);
  json_object_put(o);
  for (ScriptValue* p : {&key, &self, &arr, &akey}) ReleaseValue(p);
}

TEST_F(Json, DecodeIntoAnExistingMapAddsOnlyNewKeys) {
  int32_t m = DsMap_Create();
  DsMap_AddReal(m, "keep", 1);
  int32_t listsBefore;
  DS_GetLists(&listsBefore);
  EXPECT_EQ(JSON_DecodeIntoMap(R"({"keep": [1, 2], "new": [3]})", m), -1);
  EXPECT_EQ(Member(m, "keep")->real, 1.0);
  EXPECT_EQ(Member(m, "new")->kind, VALUE_REAL | DS_MARK_LIST);
  int32_t listsAfter;
  DS_GetLists(&listsAfter);
  EXPECT_EQ(listsAfter, listsBefore + 1);  // no list made for the key that was there
  EXPECT_EQ(JSON_DecodeIntoMap("[1]", -1), -1);
  EXPECT_EQ(JSON_DecodeIntoMap("not json", -1), -1);
  int32_t fresh = JSON_DecodeIntoMap(R"({"a": "b"})", -1);
  EXPECT_STREQ(Member(fresh, "a")->str, "b");
}

// Maps nested depth levels below the top one: each holds "in", the next.
int32_t NestedMaps(int depth) {
  const int32_t top = DsMap_Create();
  int32_t at = top;
  for (int i = 0; i < depth; ++i) {
    const int32_t inner = DsMap_Create();
    ScriptValue k = Value_MakeUndefined(), v = Value_MakeReal(inner);
    Value_SetString(&k, "in");
    v.kind |= DS_MARK_MAP;
    DsMap_Get(at)->Add(&k, &v);
    ReleaseValue(&k);
    at = inner;
  }
  return top;
}

// How many maps deep "in" leads from the map.
int DepthOf(int32_t map) {
  int depth = 0;
  for (;;) {
    ScriptValue k = Value_MakeUndefined();
    Value_SetString(&k, "in");
    DsMapEntry* e = DsMap_Get(map) ? DsMap_Get(map)->Find(&k) : nullptr;
    ReleaseValue(&k);
    if (!e || !(e->value.kind & DS_MARK_MAP)) return depth;
    map = static_cast<int32_t>(e->value.real);
    ++depth;
  }
}

// Whatever the encoder writes decodes again, to its full depth (json-c's own
// default stops at 32 levels).
TEST_F(Json, DecodeReadsEveryDepthTheEncoderWrites) {
  for (int depth : {31, 32, 40, 200, JSON_MAX_DEPTH, JSON_MAX_DEPTH + 40}) {
    const std::string text = Text("json_encode", {NestedMaps(depth)});
    const int32_t back = Decode(text.c_str());
    ASSERT_GE(back, 0) << depth;
    EXPECT_EQ(DepthOf(back), std::min(depth, JSON_MAX_DEPTH)) << depth;
    // The secure map load reads through the same parse.
    const int32_t loaded = JSON_DecodeIntoMap(text.c_str(), -1);
    ASSERT_GE(loaded, 0) << depth;
    EXPECT_EQ(DepthOf(loaded), std::min(depth, JSON_MAX_DEPTH)) << depth;
    DS_FreeAll();
  }
}

// Texts too deep, too long or with too many elements are refused before
// they are parsed, with -1 and one line that says why; a text just inside
// each bound decodes.
TEST_F(Json, DecodeRefusesTextsBeyondItsBounds) {
  std::string log;
  dbg_csol.SetCapture(&log);
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  auto objects = [](int levels) {
    std::string t;
    for (int i = 0; i < levels; ++i) t += "{\"a\":";
    return t + "0" + std::string(levels, '}');
  };
  auto elements = [](int64_t n) {
    std::string t = "[0";
    for (int64_t i = 1; i < n; ++i) t += ",0";
    return t + "]";
  };
  auto keys = [](int64_t n) {
    std::string t = "{";
    for (int64_t i = 0; i < n; ++i) t += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
    return t + "}";
  };
  const std::string longText = "{\"s\":\"" + std::string(JSON_MAX_TEXT, 'a') + "\"}";
  struct Row {
    const char* what;
    std::string text;
    const char* reason;  // null: it decodes
  } rows[] = {
      {"an array at the decode depth", nested(JSON_MAX_DECODE_DEPTH - 1), nullptr},
      {"an array past it", nested(JSON_MAX_DECODE_DEPTH), "is nested deeper than 514 levels"},
      {"objects far past it", objects(100000), "is nested deeper than 514 levels"},
      {"the most elements", elements(JSON_MAX_ELEMENTS - 1), nullptr},
      {"past the most elements", elements(JSON_MAX_ELEMENTS + 1), "holds more than 500000 elements"},
      {"past the most keys", keys(JSON_MAX_ELEMENTS + 1), "holds more than 500000 elements"},
      {"a text past the length", longText, "is longer than 33554432 bytes"},
      {"brackets inside a string are text", "{\"s\":\"" + std::string(2000, '[') + "\\\"]\"}", nullptr},
  };
  for (const Row& row : rows) {
    log.clear();
    const int32_t m = Decode(row.text.c_str());
    if (!row.reason) {
      EXPECT_GE(m, 0) << row.what;
      EXPECT_EQ(log.find("refused"), std::string::npos) << row.what << ": " << log;
    } else {
      EXPECT_EQ(m, -1) << row.what;
      EXPECT_EQ(log, std::string("JSON text refused: it ") + row.reason + "\n") << row.what;
      EXPECT_EQ(JSON_DecodeIntoMap(row.text.c_str(), -1), -1) << row.what;
    }
    DS_FreeAll();
  }
  dbg_csol.SetCapture(nullptr);
}

}  // namespace
