// Registration, the general built-ins, stacks, queues and lists.
#include <gtest/gtest.h>

#include "Function_Data_Structures_TestSupport.h"
#include "Support/Support_Data_Structures_List.h"
#include "Support/Support_Data_Structures_Map.h"
#include "Support/Support_Data_Structures_Stack.h"

namespace {

// Every kind of structure shares this one message, so finding it in the log does not tell which
// kind of handle was wrong.
const char* const NO_STRUCTURE = "Data structure with index does not exist.";

// Adds nothing to the fixture; it names the suite under which gtest groups the tests below.
class DsFunctions : public DsBuiltinTest {};

}  // namespace

// Pins the names and argument counts scripts rely on. A new built-in needs an entry in the table
// and a higher total in both checks that follow it.
TEST_F(DsFunctions, AllBuiltinsAreRegisteredWithTheirArgumentCounts) {
  struct Entry {
    const char* name;
    // The count given at registration. It is -1 for the push, enqueue and list add built-ins,
    // which take any number of values. Optional extras are not counted: the read built-ins are
    // registered with 2 although a third argument is understood.
    int argc;
  } table[] = {
      {"ds_set_precision", 1}, {"ds_exists", 2},
      {"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1}, {"ds_stack_copy", 2},
      {"ds_stack_size", 1}, {"ds_stack_empty", 1}, {"ds_stack_push", -1}, {"ds_stack_pop", 1},
      {"ds_stack_top", 1}, {"ds_stack_write", 1}, {"ds_stack_read", 2},
      {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1}, {"ds_queue_copy", 2},
      {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", -1}, {"ds_queue_dequeue", 1},
      {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2},
      {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1}, {"ds_list_copy", 2},
      {"ds_list_size", 1}, {"ds_list_empty", 1}, {"ds_list_add", -1}, {"ds_list_insert", 3},
      {"ds_list_replace", 3}, {"ds_list_delete", 2}, {"ds_list_find_index", 2}, {"ds_list_find_value", 2},
      {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2}, {"ds_list_sort", 2}, {"ds_list_shuffle", 1},
      {"ds_list_write", 1}, {"ds_list_read", 2}, {"ds_list_set", 3}, {"ds_list_set_post", 3},
      {"ds_list_set_pre", 3},
      {"ds_map_create", 0}, {"ds_map_destroy", 1}, {"ds_map_clear", 1}, {"ds_map_copy", 2},
      {"ds_map_size", 1}, {"ds_map_empty", 1}, {"ds_map_add", 3}, {"ds_map_set", 3}, {"ds_map_set_pre", 3},
      {"ds_map_set_post", 3}, {"ds_map_add_list", 3}, {"ds_map_add_map", 3}, {"ds_map_replace", 3},
      {"ds_map_replace_list", 3}, {"ds_map_replace_map", 3}, {"ds_map_delete", 2}, {"ds_map_exists", 2},
      {"ds_map_find_value", 2}, {"ds_map_find_previous", 2}, {"ds_map_find_next", 2},
      {"ds_map_find_first", 1}, {"ds_map_find_last", 1}, {"ds_map_write", 1}, {"ds_map_read", 2},
      {"ds_map_secure_save", 2}, {"ds_map_secure_load", 1},
      {"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1}, {"ds_priority_copy", 2},
      {"ds_priority_size", 1}, {"ds_priority_empty", 1}, {"ds_priority_add", 3},
      {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2}, {"ds_priority_delete_value", 2},
      {"ds_priority_delete_min", 1}, {"ds_priority_find_min", 1}, {"ds_priority_delete_max", 1},
      {"ds_priority_find_max", 1}, {"ds_priority_write", 1}, {"ds_priority_read", 2},
      {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2}, {"ds_grid_resize", 3},
      {"ds_grid_width", 1}, {"ds_grid_height", 1}, {"ds_grid_clear", 2}, {"ds_grid_set", 4},
      {"ds_grid_set_pre", 4}, {"ds_grid_set_post", 4}, {"ds_grid_add", 4}, {"ds_grid_multiply", 4},
      {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6}, {"ds_grid_multiply_region", 6},
      {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5}, {"ds_grid_multiply_disk", 5},
      {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8}, {"ds_grid_multiply_grid_region", 8},
      {"ds_grid_get", 3}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5}, {"ds_grid_get_min", 5},
      {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4}, {"ds_grid_get_disk_max", 4},
      {"ds_grid_get_disk_min", 4}, {"ds_grid_get_disk_mean", 4}, {"ds_grid_value_exists", 6},
      {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6}, {"ds_grid_value_disk_exists", 5},
      {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5}, {"ds_grid_shuffle", 1}, {"ds_grid_write", 1},
      {"ds_grid_read", 2}, {"ds_grid_sort", 3},
  };
  // Guards the table itself. With 128 entries here, 128 registered functions and every entry found
  // by name, an extra or a missing registration shows up as a failure.
  ASSERT_EQ(std::size(table), 128u);
  EXPECT_EQ(Code_Function_Count, 128);  // each name once, nothing else
  for (const Entry& e : table) {
    int index;
    // Must stop the test on failure, because index is not initialised and would be read on the
    // next line.
    ASSERT_TRUE(Code_Function_Find(e.name, &index)) << e.name;
    EXPECT_EQ(Code_Function_GetArgCount(index), e.argc) << e.name;
  }
}

// The same fractional handle can reach different structures depending on the built-in. Two lists
// and two stacks are created so that either way of converting lands on an existing one and the
// contents tell which was chosen.
TEST_F(DsFunctions, HandlesAreRoundedExceptWhereTruncated) {
  // List 0 holds 9; list 1 holds 5 and 9.
  Call("ds_list_create", {});
  Call("ds_list_create", {});
  Call("ds_list_add", {N(0), N(9)});
  Call("ds_list_add", {N(1), N(5), N(9)});
  EXPECT_EQ(Real("ds_list_size", {0.7}), 2);  // rounded: list 1
  // Truncation picks list 0, where 9 stands at position 0. Rounding would have picked list 1 and
  // given 1.
  EXPECT_EQ(Real("ds_list_find_index", {0.7, 9}), 0);  // truncated: list 0
  EXPECT_EQ(ShowCall("ds_list_size", {N(1.5)}), "<undefined>");  // 1.5 rounds to 2: no such list
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  // Together with 1.5 above this shows ties going to the even number: 0.5 becomes 0, the list with
  // one entry, while 1.5 becomes 2.
  EXPECT_EQ(Real("ds_list_size", {0.5}), 1);  // halves to even
  // Positions are rounded too.
  EXPECT_EQ(Real("ds_list_find_value", {1, 0.5}), 5);
  EXPECT_EQ(Real("ds_list_find_value", {1, 1.4}), 9);
  // A position past the end gives undefined without a message, unlike a bad handle; the check for
  // no errors at the end of the test relies on that.
  EXPECT_EQ(ShowCall("ds_list_find_value", {N(1), N(1.5)}), "<undefined>");  // position 2
  // The stack push truncates.
  Call("ds_stack_create", {});
  Call("ds_stack_create", {});
  // 0.9 becomes 0. Rounding would have put the value on stack 1 and left stack 0 empty.
  Call("ds_stack_push", {N(0.9), N(4)});
  EXPECT_EQ(Real("ds_stack_size", {0}), 1);
  EXPECT_TRUE(NoErrors()) << log;
}

// A bad handle is an error the script survives: the built-in returns undefined, one message is
// logged and the run is not aborted.
TEST_F(DsFunctions, AnInvalidHandleReportsTheOneMessageAndGoesOn) {
  const ScriptValue& r = Call("ds_stack_pop", {N(3)});
  EXPECT_EQ(r.kind, VALUE_UNDEFINED);
  // The one place where the full log is compared, heading included, which also proves that the
  // message is written once.
  EXPECT_EQ(log, std::string("ERROR!!! :: ERROR\n\n") + NO_STRUCTURE + "\n");
  EXPECT_FALSE(Value_Error_RunAborted());
  ClearErrors();
  // ds_list_destroy and ds_map_destroy pass over an emptied slot in range;
  // the other destroys report it.
  Call("ds_list_create", {});
  Call("ds_list_destroy", {N(0)});
  Call("ds_list_destroy", {N(0)});
  Call("ds_map_create", {});
  Call("ds_map_destroy", {N(0)});
  Call("ds_map_destroy", {N(0)});
  EXPECT_TRUE(NoErrors()) << log;
  // Handle 5 was never given out, so even the lenient list destroy reports it.
  Call("ds_list_destroy", {N(5)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  Call("ds_stack_create", {});
  Call("ds_stack_destroy", {N(0)});
  Call("ds_stack_destroy", {N(0)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  // Too few arguments are refused, not read past.
  Call("ds_list_insert", {N(0)});
  EXPECT_TRUE(LogHas(log, "Illegal argument count"));
}

// Asking whether a structure exists never logs anything, whatever the handle or kind. The second
// half shows how the precision decides when two numbers count as equal in a search.
TEST_F(DsFunctions, ExistsAndPrecision) {
  Call("ds_list_create", {});
  Call("ds_list_create", {});
  struct Case {
    double handle, kind, expected;
  } cases[] = {{1, 2, 1}, {1, 1, 0}, {0.6, 2, 1}, {0, 7, 0}, {-1, 1, 0}, {2, 2, 0}};
  // With lists 0 and 1 alive, 0.6 rounds to list 1 and is found. The wrong kind, the unknown kind
  // 7, the negative handle and the handle past the end all give 0.
  for (const Case& c : cases) EXPECT_EQ(Real("ds_exists", {c.handle, c.kind}), c.expected) << c.handle;
  Call("ds_list_destroy", {N(1)});
  EXPECT_EQ(Real("ds_exists", {1, 2}), 0);
  EXPECT_TRUE(NoErrors()) << log;

  Call("ds_list_add", {N(0), N(1.4)});
  // 1.4 and 1 differ by 0.4, which is more than the precision in force at the start.
  EXPECT_EQ(Real("ds_list_find_index", {0, 1}), -1);
  // The sign is dropped, so -0.5 sets 0.5. The difference of 0.4 now falls within it and the same
  // search finds position 0.
  Call("ds_set_precision", {N(-0.5)});
  EXPECT_EQ(DS_GetPrecision(), 0.5);
  EXPECT_EQ(Real("ds_list_find_index", {0, 1}), 0);
}

// Runs a stack and a queue side by side to show where they differ: which end gives up the next
// value, and how a call without a value is treated.
TEST_F(DsFunctions, StacksAndQueues) {
  double s = Real("ds_stack_create", {});
  Call("ds_stack_push", {N(s), N(1), N(2), S("three")});
  EXPECT_EQ(ShowCall("ds_stack_top", {N(s)}), "three");
  // The same value as from top, which shows that top leaves it on the stack.
  EXPECT_EQ(ShowCall("ds_stack_pop", {N(s)}), "three");
  EXPECT_EQ(Real("ds_stack_pop", {s}), 2);
  EXPECT_EQ(Real("ds_stack_size", {s}), 1);
  Call("ds_stack_clear", {N(s)});
  // Popping an empty stack is not an error. The result is a real 0, so a script has to ask
  // ds_stack_empty to tell it from a stored 0.
  EXPECT_EQ(Real("ds_stack_pop", {s}), 0);  // empty: real 0
  EXPECT_EQ(Real("ds_stack_empty", {s}), 1);
  EXPECT_TRUE(NoErrors()) << log;
  // Without a value: the stack reports, the queue stays silent.
  Call("ds_stack_push", {N(s)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();

  double q = Real("ds_queue_create", {});
  Call("ds_queue_enqueue", {N(q)});
  // There is no queue 7, but without a value the call ends before that is reported.
  Call("ds_queue_enqueue", {N(7)});
  EXPECT_TRUE(NoErrors()) << log;
  Call("ds_queue_enqueue", {N(q), N(1), N(2), N(3)});
  // The head is the oldest value and the tail the newest; dequeue takes from the head.
  EXPECT_EQ(Real("ds_queue_head", {q}), 1);
  EXPECT_EQ(Real("ds_queue_tail", {q}), 3);
  EXPECT_EQ(Real("ds_queue_dequeue", {q}), 1);
  EXPECT_EQ(Real("ds_queue_size", {q}), 2);
  double q2 = Real("ds_queue_create", {});
  Call("ds_queue_copy", {N(q2), N(q)});
  // The copy starts with 2 because 1 had already left the source queue.
  EXPECT_EQ(Real("ds_queue_dequeue", {q2}), 2);
  // A missing source is reported even though the destination is valid.
  Call("ds_queue_copy", {N(q2), N(9)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
  ClearErrors();
  Call("ds_queue_clear", {N(q)});
  EXPECT_EQ(Real("ds_queue_head", {q}), 0);
  EXPECT_EQ(Real("ds_queue_empty", {q}), 1);
}

// Covers sorting and editing, then the three set forms, then the marks that tie a nested list to
// its holder.
TEST_F(DsFunctions, ListsThroughTheirBuiltins) {
  double l = Real("ds_list_create", {});
  Call("ds_list_add", {N(l), N(2), S("b"), N(1), S("a")});
  Call("ds_list_sort", {N(l), N(1)});
  std::string order;
  for (int i = 0; i < 4; ++i) order += ShowCall("ds_list_find_value", {N(l), N(i)}) + " ";
  // Ascending order puts numbers before strings in a list.
  EXPECT_EQ(order, "1 2 a b ");
  // From 1 2 a b, inserting 0 in front gives 0 1 2 a b, replacing position 4 gives 0 1 2 a z, and
  // deleting position 1 gives 0 2 a z. So "z" is found at position 3 and the number 2 at position
  // 1.
  Call("ds_list_insert", {N(l), N(0), N(0)});
  Call("ds_list_replace", {N(l), N(4), S("z")});
  Call("ds_list_delete", {N(l), N(1)});
  EXPECT_EQ(ShowCall("ds_list_find_value", {N(l), N(3)}), "z");
  EXPECT_EQ(ShowCall("ds_list_find_value", {N(l), N(10)}), "<undefined>");
  EXPECT_EQ(Real("ds_list_find_index", {l, 2}), 1);
  // set / set_post / set_pre
  double m = Real("ds_list_create", {});
  Call("ds_list_add", {N(m), N(7)});
  // The post form returns the value that was there before, 7, and the pre form returns the new
  // one, 8.
  EXPECT_EQ(Real("ds_list_set_post", {m, 0, 9}), 7);
  EXPECT_EQ(Real("ds_list_set_pre", {m, 0, 8}), 8);
  // A negative position gives undefined and changes nothing, and it logs no message.
  EXPECT_EQ(ShowCall("ds_list_set_post", {N(m), N(-1), N(5)}), "<undefined>");
  // Writing past the end makes the list grow until the position exists, so a list of one entry now
  // has four.
  Call("ds_list_set", {N(m), N(3), N(4)});
  EXPECT_EQ(Real("ds_list_size", {m}), 4);
  // Marks: the marked entry reads back as its plain real, and the mark
  // destroys the nested list with its holder.
  double inner = Real("ds_list_create", {});
  Call("ds_list_set", {N(m), N(1), N(inner)});
  const ScriptValue& marked = Call("ds_list_mark_as_list", {N(m), N(1)});
  EXPECT_EQ(marked.kind, VALUE_REAL);
  EXPECT_EQ(marked.real, inner);
  // The result above is a plain real, so the mark has to be checked in the stored entry itself. It
  // is a bit added to the kind.
  EXPECT_EQ(DsList_Get(static_cast<int32_t>(m))->Get(1)->kind, VALUE_REAL | DS_MARK_LIST);
  // The number stored there equals the one searched for, but the marked kind keeps it from
  // matching.
  EXPECT_EQ(Real("ds_list_find_index", {m, inner}), -1);  // a marked entry never matches a number
  Call("ds_list_destroy", {N(m)});
  EXPECT_EQ(Real("ds_exists", {inner, 2}), 0);
  EXPECT_TRUE(NoErrors()) << log;
  // List l is still alive; as with the stack, leaving out the value brings the message about a
  // missing structure.
  Call("ds_list_add", {N(l)});
  EXPECT_TRUE(LogHas(log, NO_STRUCTURE));
}

// Checks the exact text of a list, then what each read built-in refuses, and last a queue written
// after part of it was consumed.
TEST_F(DsFunctions, WriteAndReadBuiltins) {
  double l = Real("ds_list_create", {});
  Call("ds_list_add", {N(l), N(1), S("ab")});
  std::string text = Written("ds_list_write", l);
  // The three pieces are the header with the marker and the count of 2, the real 1, and the string
  // "ab". Integers have their low byte first, and the string is preceded by its length, 02000000.
  EXPECT_EQ(text, "2D01000002000000" "00000000000000000000F03F" "01000000020000006162");
  double l2 = Real("ds_list_create", {});
  Call("ds_list_read", {N(l2), S(text.c_str())});
  EXPECT_EQ(Written("ds_list_write", l2), text);

  double s = Real("ds_stack_create", {});
  Call("ds_stack_push", {N(s), N(2.5)});
  // A wrong marker changes nothing; neither does a text that is no string.
  Call("ds_stack_read", {N(s), S(text.c_str())});
  EXPECT_EQ(Real("ds_stack_top", {s}), 2.5);
  EXPECT_TRUE(NoErrors()) << log;
  Call("ds_stack_read", {N(s), N(5)});
  EXPECT_TRUE(LogHas(log, "ds_stack_read argument 2 incorrect type expecting a String"));
  ClearErrors();
  // The legacy encoding only with a third argument above 0.
  // The current encoding reads this text as an empty string.
  std::string legacy = "6500000001000000" "01000000" "0000000000000000" "02000000" "6869";
  // The legacy form stores a real between the kind and the string length. Read as the current
  // form, the zeros of that real are taken for a length of 0, which gives the empty string; with
  // the third argument at 1 they are skipped and "hi" appears.
  Call("ds_stack_read", {N(s), S(legacy.c_str()), N(0)});
  EXPECT_EQ(ShowCall("ds_stack_top", {N(s)}), "");
  Call("ds_stack_read", {N(s), S(legacy.c_str()), N(1)});
  EXPECT_EQ(ShowCall("ds_stack_top", {N(s)}), "hi");
  // The handle of a read built-in is a checked integer.
  Call("ds_queue_read", {S("x"), S("")});
  EXPECT_TRUE(LogHas(log, "ds_queue_read argument 1 incorrect type expecting a Number"));
  ClearErrors();

  double q = Real("ds_queue_create", {});
  Call("ds_queue_enqueue", {N(q), N(1), N(2), N(3)});
  // Removing 1 before writing shows that the text holds what is still queued: the restored queue
  // must give 2 first.
  Call("ds_queue_dequeue", {N(q)});
  std::string qtext = Written("ds_queue_write", q);
  double q2 = Real("ds_queue_create", {});
  Call("ds_queue_read", {N(q2), S(qtext.c_str())});
  EXPECT_EQ(Real("ds_queue_dequeue", {q2}), 2);
  EXPECT_TRUE(NoErrors()) << log;
}
