/*
 * Checks the texts that lists, stacks, queues, priority queues, grids and maps write of themselves
 * and read back. Written texts are compared with golden strings; read ones go into a structure
 * that is then written again, so most round trips are judged by text as well as by value. Refusal
 * tests show that a bad text leaves the old contents in place. Maps have a form of their own, with
 * colons between fields, while the others write plain hex of a marker, counts and values.
 * Structures are left for the fixture to free, but the texts belong to the test and go through
 * Take, or the fixture's block count would be off.
 */
#include "Support/Support_Data_Structures_Text.h"

#include <cmath>
#include <functional>
#include <string>

#include "Value/Value_Array.h"
#include "Support/Support_Data_Structures_Grid.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Priority.h"
#include "Support/Support_Data_Structures_Stack.h"
#include "Support_Data_Structures_TestUtil.h"

namespace {

// Reals as the stream spells them (8 little-endian bytes).
const std::string R0 = "000000000000000000000000";  // kind 0, real 0
// The double 1.0 is 3FF0000000000000, so with the low byte first its F0 and 3F come last. The
// eight digits in front are the kind word 0.
const std::string R1 = std::string("00000000") + "000000000000F03F";
const std::string R2 = std::string("00000000") + "0000000000000040";
const std::string R3 = std::string("00000000") + "0000000000000840";

// Takes a managed text.
std::string Take(char* text) {
  // The characters are copied before the block is freed. A null text becomes a visible word, so it
  // shows up as a mismatch in the comparison.
  std::string s = text ? text : "<null>";
  MemoryManager_Free(text);
  return s;
}

// A count of zero or less gives an empty text.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

class DsText : public DsTest {};

}  // namespace

TEST_F(DsText, StreamFormsMatchTheirGoldenTexts) {
  CDS_List* list = DsList_Get(DsList_Create());
  // An empty list is its marker word and a zero count, 16 digits in all.
  EXPECT_EQ(Take(list->WriteText()), "2D01000000000000");
  // Val overloads & to give the address of the ScriptValue inside, which lets a temporary be
  // passed. It releases its value at the end of the statement, so the list must not depend on it
  // afterwards.
  list->Add(&Val(1.0));
  list->Add(&Val("ab"));
  // The real takes 12 bytes: kind 0 and the double. The string takes its kind 1, the length 2 and
  // the bytes 61 62, with no terminator.
  EXPECT_EQ(Take(list->WriteText()), "2D010000" "02000000" + R1 + "01000000" "02000000" "6162");

  CDS_Stack* stack = DsStack_Get(DsStack_Create());
  stack->Push(&Val(2.5));
  EXPECT_EQ(Take(stack->WriteText()), "65000000" "01000000" "00000000" "0000000000000440");

  // The queue's storage as it lies: the dequeued 1 before the head and the
  // never-used slots up to the capacity.
  CDS_Queue* queue = DsQueue_Get(DsQueue_Create());
  // After three values in and one out, the text has tail 3, head 1 and capacity 16 (10 in hex), in
  // that order. All 16 slots follow: the three values and 13 zero reals.
  for (double d : {1.0, 2.0, 3.0}) queue->Enqueue(&Val(d));
  queue->Dequeue();
  EXPECT_EQ(Take(queue->WriteText()),
            "C9000000" "03000000" "01000000" "10000000" + R1 + R2 + R3 + Repeat(R0, 13));

  CDS_Priority* pq = DsPriority_Get(DsPriority_Create());
  pq->Add(&Val("a"), &Val(5.0));
  // The priority 5 is written ahead of the value "a", although Add takes the value first.
  EXPECT_EQ(Take(pq->WriteText()), "F5010000" "01000000" "00000000" "0000000000001440" "01000000" "01000000" "61");

  // Column by column.
  CDS_Grid* grid = DsGrid_Get(DsGrid_Create(2, 3));
  // Each cell holds x * 10 + y, so its number tells its place. Column order gives 0, 1, 2, 10, 11,
  // 12; row order would start 0, 10, 1 and fail the comparison.
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y) grid->SetCell(x, y, &Val(x * 10.0 + y));
  EXPECT_EQ(Take(grid->WriteText()), "59020000" "02000000" "03000000" + R0 + R1 + R2 + "00000000" "0000000000002440" +
                                         "00000000" "0000000000002640" + "00000000" "0000000000002840");
}

TEST_F(DsText, OtherKindsAreWrittenAsTheirKindWordAlone) {
  CDS_List* list = DsList_Get(DsList_Create());
  list->Add(&Val(3.0));
  // The mark changes the entry's kind word to 00000040, so it no longer counts as a plain real and
  // its number 3 is left out of the text.
  list->Mark(0, DS_MARK_LIST, &Val());
  list->Add(&Val::Int64(5));
  list->Add(&Val::Int32(6));
  list->Add(&Val());
  list->Add(&Val::NoText());
  // After the count 5 come the kind words of the marked entry, the 64-bit integer, the 32-bit
  // integer and the undefined value. The string without text is still a string, so its kind 1 is
  // followed by a length of 0.
  EXPECT_EQ(Take(list->WriteText()),
            "2D010000" "05000000" "00000040" "03000000" "04000000" "05000000" "01000000" "00000000");
}

TEST_F(DsText, EveryKindReadsBackEqual) {
  // An array value of two rows, the second holding a string.
  Val array;
  // The index folds row and column into one number: ARRAY_ROW_STRIDE + 1 is row 1, column 1, which
  // is where the checks on the read copy look for "z".
  Value_SetReal(Value_GetArrayElementForWrite(&array.v, 0), 1.5);
  Value_SetString(Value_GetArrayElementForWrite(&array.v, ARRAY_ROW_STRIDE + 1), "z");

  CDS_List* list = DsList_Get(DsList_Create());
  // The values are picked for what a reader could lose: an empty text, an array's rows, and the
  // sign of a zero.
  for (const Val& v : {Val(1.0), Val("ab"), Val(""), array, Val(-0.0)}) list->Add(&v);
  CDS_Stack* stack = DsStack_Get(DsStack_Create());
  stack->Push(&Val(2.5));
  stack->Push(&Val("top"));
  stack->Pop();  // the popped value is not written: only count values are
  CDS_Queue* queue = DsQueue_Get(DsQueue_Create());
  // Twenty values are more than the 16 slots a small queue has, so the storage has to grow. Three
  // dequeues then leave head 3 and tail 20, and each value equals its slot index.
  for (int i = 0; i < 20; ++i) queue->Enqueue(&Val(i));
  for (int i = 0; i < 3; ++i) queue->Dequeue();
  CDS_Priority* pq = DsPriority_Get(DsPriority_Create());
  pq->Add(&Val("a"), &Val(5.0));
  pq->Add(&Val(7.0), &Val("p"));
  CDS_Grid* grid = DsGrid_Get(DsGrid_Create(3, 2));
  grid->SetCell(2, 1, &Val("corner"));
  // A grid of width 0 has no cells, but its height of 5 still has to survive the trip.
  CDS_Grid* flat = DsGrid_Get(DsGrid_Create(0, 5));

  // The functions hide which structure a case works on, so that one loop can drive five unrelated
  // classes.
  struct Case {
    const char* name;
    std::function<char*()> write;
    std::function<bool(const char*)> readFresh;  // into a new structure, giving its text back
    std::function<std::string()> writeFresh;
  };
  CDS_List* list2 = DsList_Get(DsList_Create());
  CDS_Stack* stack2 = DsStack_Get(DsStack_Create());
  CDS_Queue* queue2 = DsQueue_Get(DsQueue_Create());
  CDS_Priority* pq2 = DsPriority_Get(DsPriority_Create());
  // Both grid cases read into this one grid, which goes from 1 by 1 to 3 by 2 and then to 0 by 5.
  // The size checks at the end rely on the flat case being the last.
  CDS_Grid* grid2 = DsGrid_Get(DsGrid_Create(1, 1));
  Case cases[] = {
      {"list", [&] { return list->WriteText(); }, [&](const char* t) { return list2->ReadText(t, false); },
       [&] { return Take(list2->WriteText()); }},
      {"stack", [&] { return stack->WriteText(); }, [&](const char* t) { return stack2->ReadText(t, false); },
       [&] { return Take(stack2->WriteText()); }},
      {"queue", [&] { return queue->WriteText(); }, [&](const char* t) { return queue2->ReadText(t, false); },
       [&] { return Take(queue2->WriteText()); }},
      {"priority", [&] { return pq->WriteText(); }, [&](const char* t) { return pq2->ReadText(t, false); },
       [&] { return Take(pq2->WriteText()); }},
      {"grid", [&] { return grid->WriteText(); }, [&](const char* t) { return grid2->ReadText(t, false); },
       [&] { return Take(grid2->WriteText()); }},
      {"flat grid", [&] { return flat->WriteText(); }, [&](const char* t) { return grid2->ReadText(t, false); },
       [&] { return Take(grid2->WriteText()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Take(c.write());
    ASSERT_TRUE(c.readFresh(text.c_str()));
    // Equal texts prove more than equal live values: for the queue they also cover head, tail,
    // capacity and the slots already dequeued.
    EXPECT_EQ(c.writeFresh(), text);
  }

  // The values themselves.
  ASSERT_EQ(list2->Size(), 5);
  EXPECT_TRUE(IsText(list2->Get(1), "ab"));
  EXPECT_TRUE(IsText(list2->Get(2), ""));  // an empty text stays an empty text
  EXPECT_EQ(list2->FindIndex(&Val("")), 2);
  const ScriptValue* a = list2->Get(3);
  ASSERT_EQ(a->kind, VALUE_ARRAY);
  // The array has to name the list's own entry as its owner, not a temporary it was read through
  // or the entry of the source list.
  EXPECT_EQ(a->arr->owner, a);
  EXPECT_TRUE(IsReal(&a->arr->rows[0].values[0], 1.5));
  EXPECT_TRUE(IsText(&a->arr->rows[1].values[1], "z"));
  // -0.0 compares equal to 0.0, so only the sign bit can tell whether it survived.
  EXPECT_TRUE(std::signbit(list2->Get(4)->real));
  EXPECT_EQ(stack2->Size(), 1);
  EXPECT_EQ(queue2->head, 3);
  EXPECT_EQ(queue2->tail, 20);
  EXPECT_TRUE(IsReal(queue2->Dequeue(), 3));
  EXPECT_TRUE(IsReal(pq2->FindMax(), 7));  // a string priority is above every real
  EXPECT_EQ(grid2->width, 0);
  EXPECT_EQ(grid2->height, 5);
}

TEST_F(DsText, LowercaseDigitsAreAccepted) {
  CDS_Stack* t = DsStack_Get(DsStack_Create());
  // After the marker come count 1, kind 1 and length 2, then 6a and 6B. The last byte pairs a
  // digit with an uppercase letter, the one before it with a lowercase letter, so both cases meet
  // in one text.
  ASSERT_TRUE(t->ReadText("650000000100000001000000020000006a6B", false));
  EXPECT_TRUE(IsText(t->Top(), "jk"));
  ASSERT_TRUE(t->ReadText("6500000001000000" "00000000" "000000000000f03f", false));
  EXPECT_TRUE(IsReal(t->Top(), 1));
}

TEST_F(DsText, AWrongMarkerChangesNothing) {
  CDS_Stack* s = DsStack_Get(DsStack_Create());
  s->Push(&Val(9.0));
  // This is a perfectly good empty list, so the marker is the only reason for a stack to refuse
  // it.
  EXPECT_FALSE(s->ReadText("2D01000000000000", false));
  EXPECT_EQ(s->Size(), 1);
  CDS_List* l = DsList_Get(DsList_Create());
  l->Add(&Val(1.0));
  l->Add(&Val(2.0));
  l->Add(&Val(3.0));
  // The same text given to a list succeeds, and the three entries are replaced by none: a read
  // does not append.
  ASSERT_TRUE(l->ReadText("2D01000000000000", false));
  EXPECT_EQ(l->Size(), 0);
}

// Every hostile text is refused and the structure keeps what it held.
TEST_F(DsText, HostileTextsAreRefusedWithoutChange) {
  // Each structure starts with something in it, because a read that wrongly cleared an empty one
  // would go unnoticed.
  CDS_List* list = DsList_Get(DsList_Create());
  list->Add(&Val(4.0));
  CDS_Queue* queue = DsQueue_Get(DsQueue_Create());
  queue->Enqueue(&Val(4.0));
  CDS_Grid* grid = DsGrid_Get(DsGrid_Create(2, 2));
  grid->SetCell(1, 1, &Val("g"));
  CDS_Priority* pq = DsPriority_Get(DsPriority_Create());
  pq->Add(&Val(1.0), &Val(2.0));
  // These texts are the reference for "unchanged". For the queue and the grid they cover the
  // positions, the sizes and the unused slots too.
  std::string listBefore = Take(list->WriteText());
  std::string queueBefore = Take(queue->WriteText());
  std::string gridBefore = Take(grid->WriteText());
  std::string pqBefore = Take(pq->WriteText());

  std::string deep;  // arrays nested one level beyond the limit
  // Each round opens an array of one row with one element, and that element is the next array. The
  // loop includes the limit itself, so it makes DS_TEXT_MAX_DEPTH + 1 levels around a single real.
  for (int i = 0; i <= DS_TEXT_MAX_DEPTH; ++i) deep += "02000000" "01000000" "01000000";
  deep += R0;

  // Most cases are good up to one field, so that a single check has to catch each. The grid of
  // FFFF0000 by FFFF0000 asks for 65535 x 65535 = 4294836225 cells, more than a signed 32-bit
  // count holds. The 2 by 2 grid needs four cells and gets three; the priority queue with count 2
  // needs two priorities and two values and gets three reals.
  struct Case {
    const char* name;
    char kind;  // l list, q queue, g grid, p priority
    std::string text;
  } cases[] = {
      {"empty", 'l', ""},
      {"odd digit count", 'l', "2D0100000000000"},
      {"not a digit", 'l', "2D01000000000 00"},
      {"a sign", 'l', "2D010000-0000000"},
      {"marker only, no count", 'l', "2D010000"},
      {"huge count", 'l', "2D010000FFFFFF7F" + R1},
      {"negative count", 'l', "2D010000FFFFFFFF"},
      {"count beyond the data", 'l', "2D01000002000000" + R1},
      {"real cut short", 'l', "2D0100000100000000000000000000"},
      {"string longer than the data", 'l', "2D0100000100000001000000050000006162"},
      {"negative string length", 'l', "2D01000001000000" "01000000" "FFFFFFFF"},
      {"unknown kind", 'l', "2D01000001000000" "07000000"},
      {"array rows beyond the data", 'l', "2D01000001000000" "02000000" "FFFFFF0F"},
      {"array row beyond the data", 'l', "2D01000001000000" "02000000" "01000000" "FFFFFF0F"},
      {"arrays nested too deep", 'l', "2D01000001000000" + deep},
      {"legacy value cut short", 'l', "2D01000001000000" "00000000" "000000000000F03F"},
      {"queue head after tail", 'q', "C9000000" "01000000" "02000000" "02000000" + R0 + R0},
      {"queue tail beyond capacity", 'q', "C9000000" "03000000" "00000000" "02000000" + R0 + R0},
      {"queue negative head", 'q', "C9000000" "01000000" "FFFFFFFF" "02000000" + R0 + R0},
      {"queue capacity beyond the data", 'q', "C9000000" "00000000" "00000000" "00000001" + R0},
      {"queue fields cut short", 'q', "C9000000" "00000000"},
      {"grid negative width", 'g', "59020000" "FFFFFFFF" "01000000" + R0},
      {"grid too many cells", 'g', "59020000" "FFFF0000" "FFFF0000" + R0},
      {"grid cells beyond the data", 'g', "59020000" "02000000" "02000000" + R0 + R0 + R0},
      {"grid no height", 'g', "59020000" "02000000"},
      {"priority values missing", 'p', "F5010000" "01000000" + R1},
      {"priority count beyond the data", 'p', "F5010000" "02000000" + R1 + R1 + R1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's name picks the value form, so renaming it would change what it tests. Its text is
    // a good list of one real in the current form; only as a legacy value, which needs a string
    // length after the real, is it cut short.
    bool legacy = std::string(c.name).rfind("legacy", 0) == 0;
    switch (c.kind) {
      case 'l':
        EXPECT_FALSE(list->ReadText(c.text.c_str(), legacy));
        EXPECT_EQ(Take(list->WriteText()), listBefore);
        break;
      case 'q':
        EXPECT_FALSE(queue->ReadText(c.text.c_str(), false));
        EXPECT_EQ(Take(queue->WriteText()), queueBefore);
        break;
      case 'g':
        EXPECT_FALSE(grid->ReadText(c.text.c_str(), false));
        EXPECT_EQ(Take(grid->WriteText()), gridBefore);
        break;
      case 'p':
        EXPECT_FALSE(pq->ReadText(c.text.c_str(), false));
        EXPECT_EQ(Take(pq->WriteText()), pqBefore);
        break;
    }
  }
  EXPECT_FALSE(list->ReadText(nullptr, false));
  // A refusal is told by the return value alone; nothing goes to the error reporter.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DsText, LegacyValuesCarryARealAndAStringEach) {
  // kind 0 with 2.5 and an empty string; kind 1 with "hi"; a 64-bit integer.
  std::string text = "65000000" "03000000"
                     "00000000" "0000000000000440" "00000000"
                     "01000000" "0000000000000000" "02000000" "6869"
                     "03000000" "000000000000F03F" "00000000";
  // A legacy record has the same fields whatever its kind: the kind word, eight bytes of a real, a
  // string length and the string's bytes. The three records here take 16, 18 and 16 bytes, and a
  // reader that skipped a field by kind would lose its place.
  CDS_Stack* s = DsStack_Get(DsStack_Create());
  ASSERT_TRUE(s->ReadText(text.c_str(), true));
  ASSERT_EQ(s->Size(), 3);
  EXPECT_TRUE(IsReal(&s->storage[0], 2.5));
  EXPECT_TRUE(IsText(&s->storage[1], "hi"));
  EXPECT_EQ(s->storage[2].kind, VALUE_INT64);
  // The record's real field holds 1.0, but it is only stepped over: the integer comes back as 0.
  EXPECT_EQ(s->storage[2].v64, 0);
}

TEST_F(DsText, MarkedEntriesReadBackAsPlainReals) {
  // The holder's nested structures go with a good read, never with a bad one.
  int32_t inner = DsList_Create();
  CDS_List* list = DsList_Get(DsList_Create());
  list->Add(&Val(static_cast<double>(inner)));
  list->Mark(0, DS_MARK_LIST, &Val());
  // The marker is right but the count is cut to one byte, so the read fails, and it must do so
  // before any old entry is cleared.
  EXPECT_FALSE(list->ReadText("2D010000FF", false));
  EXPECT_NE(DsList_Get(inner), nullptr);

  std::string text = Take(list->WriteText());
  // Only the mark's kind word is written, so the handle of the inner list is not in the text.
  EXPECT_EQ(text, "2D01000001000000" "00000040");
  ASSERT_TRUE(list->ReadText(text.c_str(), false));
  EXPECT_EQ(DsList_Get(inner), nullptr);  // cleared with the old entries
  ASSERT_EQ(list->Size(), 1);
  // The entry comes back as an ordinary real 0. Had the mark been kept, it would name list 0,
  // which may belong to someone else.
  EXPECT_EQ(list->Get(0)->kind, VALUE_REAL);  // no mark to destroy list 0 with
  // Destroying the read list leaves list 0 (whoever holds that handle) alive.
  int32_t zero = DsList_Create();
  // The check below means something only if the new list gets handle 0, the number the read entry
  // now holds.
  ASSERT_EQ(zero, 0);
  list->Clear();
  EXPECT_NE(DsList_Get(0), nullptr);
}

TEST_F(DsText, AnArrayHoldingItselfWritesAFiniteText) {
  Val a;
  // Getting the slot for writing creates the array in a, so there is something for the next line
  // to copy into its own element.
  ScriptValue* slot = Value_GetArrayElementForWrite(&a.v, 0);
  Value_Copy(slot, &a.v);  // a[0] = a: the array holds itself
  CDS_List* list = DsList_Get(DsList_Create());
  list->Add(&a.v);
  std::string text = Take(list->WriteText());
  // The writer has to stop descending at some depth, and no deeper than the reader accepts, since
  // the same text must read back.
  EXPECT_LT(text.size(), 4000u);
  CDS_List* back = DsList_Get(DsList_Create());
  EXPECT_TRUE(back->ReadText(text.c_str(), false));
  // Break the cycle so that the array can go.
  ReleaseValue(&a.v.arr->rows[0].values[0]);
}

TEST_F(DsText, MapFormsMatchTheirGoldenTexts) {
  // The first digit tells the types: 1 is added for a string key and 2 for a string value, so a
  // string key with a real value is 1 and two strings are 3. Reals are spelled with the high byte
  // first and trailing zero bytes dropped: 2.5 is 4004000000000000 and becomes 4004, and 0.0
  // becomes nothing at all.
  struct Case {
    Val key, value;
    const char* text;
  } cases[] = {
      {Val("a"), Val(2.5), "1:61:4004"},
      {Val(0.0), Val("x"), "2::78"},
      {Val("k"), Val(0.1), "1:6B:3FB999999999999A"},
      {Val(1.0), Val(1.0), "0:3FF0:3FF0"},
      {Val("s"), Val("t"), "3:73:74"},
      {Val(""), Val::NoText(), "3::"},
      {Val("i"), Val::Int32(1), "1:69:0000000000000001"},  // from the payload bytes, most significant first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CDS_Map* m = DsMap_Get(DsMap_Create());
    m->Add(&c.key, &c.value);
    EXPECT_EQ(Take(m->WriteText()), c.text);
    CDS_Map* back = DsMap_Get(DsMap_Create());
    // The texts have to be stable over a second trip. The integer case has the type digit of a
    // real value, so its kind is not recorded, yet the same 16 digits must come out again.
    ASSERT_TRUE(back->ReadText(c.text));
    ASSERT_EQ(back->Size(), 1);
    EXPECT_EQ(Take(back->WriteText()), c.text);
  }
  CDS_Map* empty = DsMap_Get(DsMap_Create());
  // An empty map gives an empty text, not a null one, which Take would show as "<null>".
  EXPECT_EQ(Take(empty->WriteText()), "");

  CDS_Map* m = DsMap_Get(DsMap_Create());
  ASSERT_TRUE(m->ReadText("1:6B:3FB999999999999A"));
  const DsMapEntry* e = m->Find(&Val("k"));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(IsReal(&e->value, 0.1));
  ASSERT_TRUE(m->ReadText("1:6B:3FB999999999999A,1:6B:00"));  // no duplicate check
  // Both entries with the key "k" are kept, as the reader adds them without looking for an earlier
  // one.
  EXPECT_EQ(m->Size(), 2);
  ASSERT_TRUE(m->ReadText("1::3FF0"));
  EXPECT_TRUE(m->Exists(&Val("")));  // an empty key comes back as ""
}

TEST_F(DsText, MapReaderRefusesMalformedTextsWithoutChange) {
  CDS_Map* m = DsMap_Get(DsMap_Create());
  m->Add(&Val("keep"), &Val(1.0));
  // Each text breaks one rule of the form. The over-long real has 18 digits, which is 9 bytes. The
  // last text starts with a good entry, so it shows that nothing is taken over until the whole
  // text has been read.
  const char* bad[] = {
      "4:61:00",                      // unknown type character
      "1:6:00",                       // odd number of digits
      "1:61:000000000000000000",      // a real of more than 8 bytes
      "1:61",                         // no value
      "1:61:40:04",                   // a value field ending at a colon
      "1-61:40",                      // no colon after the type
      "1:6G:00",                      // not a digit
      "1:61:3FF0,x",                  // a good entry, then garbage
  };
  for (const char* text : bad) {
    EXPECT_FALSE(m->ReadText(text)) << text;
    // A wrong size stops the test here, because the texts after it would then start from a map
    // that is already changed.
    ASSERT_EQ(m->Size(), 1) << text;
    EXPECT_TRUE(m->Exists(&Val("keep")));
  }
  // An empty text is a good one: the map is emptied.
  EXPECT_TRUE(m->ReadText(""));
  EXPECT_EQ(m->Size(), 0);
}

TEST_F(DsText, MapReadKeepsTheStructuresMarksNamed) {
  int32_t inner = DsList_Create();
  CDS_Map* m = DsMap_Get(DsMap_Create());
  // The 0 is the map's handle and has to be the one m was created with; otherwise m would stay
  // empty and the text check below would fail.
  DsMap_AddNested(0, &Val("l"), &Val(static_cast<double>(inner)), DS_MARK_LIST, false);
  std::string text = Take(m->WriteText());
  // The value is the inner list's handle written as a real: 0 drops all its zero bytes and leaves
  // an empty field, 1 gives 3FF0.
  EXPECT_EQ(text, inner == 0 ? "1:6C:" : "1:6C:3FF0");
  ASSERT_TRUE(m->ReadText("1:61:3FF0"));
  // A map read drops the marked entry but leaves the list it named alive, unlike a list read,
  // which destroys it. The fixture frees the list at the end.
  EXPECT_NE(DsList_Get(inner), nullptr);
  EXPECT_EQ(m->Size(), 1);
}
