/*
 * Checks the stack and the queue, which share a test fixture and hand out pointers into their own
 * storage. Popped or dequeued values stay in their slots, so a returned pointer can be read until
 * the slot is reused. The stack tests follow this through clearing and copying. The queue tests
 * follow the head and tail indexes, which move forward until a compaction shifts the live values
 * to the front.
 */
#include "Support/Support_Data_Structures_Stack.h"

#include "Support_Data_Structures_TestUtil.h"

using DsStack = DsTest;
using DsQueue = DsTest;

TEST_F(DsStack, LastInFirstOutAndPoppedValuesStayOwned) {
  CDS_Stack* s = DsStack_Get(DsStack_Create());
  for (double d : {1.0, 2.0, 3.0}) s->Push(&Val(d));
  EXPECT_TRUE(IsReal(s->Pop(), 3));
  EXPECT_TRUE(IsReal(s->Pop(), 2));
  EXPECT_EQ(s->Size(), 1);
  EXPECT_TRUE(IsReal(s->Top(), 1));
  EXPECT_TRUE(IsReal(&s->storage[2], 3));  // left in its slot until written over
  s->Pop();
  EXPECT_EQ(s->Pop(), nullptr);
  EXPECT_TRUE(s->Empty());
}

TEST_F(DsStack, ClearAndCopyReleaseEverySlot) {
  CDS_Stack* a = DsStack_Get(DsStack_Create());
  CDS_Stack* b = DsStack_Get(DsStack_Create());
  for (int i = 0; i < 40; ++i) b->Push(&Val("text"));
  // Pop returns null once the stack is empty, which ends the loop. The texts stay owned by their
  // slots.
  while (b->Pop()) {
  }
  a->Push(&Val("x"));
  b->Assign(a);  // b's 48 slots hold popped strings; only 16 stay in use
  EXPECT_EQ(b->capacity, 16);
  EXPECT_EQ(b->Size(), 1);
  EXPECT_TRUE(IsText(b->Top(), "x"));
  a->Clear();
  EXPECT_EQ(a->capacity, 0);
  // Top returns null on the cleared stack, so the value comes from the other stack. The push has
  // to allocate again, since clearing gave up the storage.
  a->Push(a->Top() ? a->Top() : b->Top());
  EXPECT_EQ(a->capacity, 16);
  EXPECT_TRUE(IsText(a->Top(), "x"));
}

TEST_F(DsQueue, CompactsOnceTheHeadPassesHalfTheTail) {
  CDS_Queue* q = DsQueue_Get(DsQueue_Create());
  for (int i = 1; i <= 40; ++i) q->Enqueue(&Val(static_cast<double>(i)));
  for (int i = 1; i <= 17; ++i) ASSERT_TRUE(IsReal(q->Dequeue(), i));
  EXPECT_EQ(q->head, 17);  // 17 <= 40 / 2: no compaction yet
  EXPECT_EQ(q->tail, 40);
  // The 21st dequeue takes the head past 40 / 2 = 20 and moves the 19 live values, 22 to 40, to
  // slots 0 to 18. The returned pointer is read after that move and must still show 21.
  for (int i = 18; i <= 21; ++i) ASSERT_TRUE(IsReal(q->Dequeue(), i));
  EXPECT_EQ(q->head, 0);
  EXPECT_EQ(q->tail, 19);
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(IsReal(&q->storage[i], 22 + i));
  EXPECT_TRUE(IsReal(q->Dequeue(), 22));
  EXPECT_EQ(q->Size(), 18);
}

TEST_F(DsQueue, CopyOfAFullQueueAndClear) {
  CDS_Queue* q = DsQueue_Get(DsQueue_Create());
  CDS_Queue* c = DsQueue_Get(DsQueue_Create());
  // 16 values fill the capacity exactly, so the copy is made with the tail at the end of the
  // storage.
  for (int i = 0; i < 16; ++i) q->Enqueue(&Val(static_cast<double>(i)));
  EXPECT_EQ(q->capacity, 16);
  for (int i = 0; i < 30; ++i) c->Enqueue(&Val("old"));
  c->Assign(q);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(IsReal(c->Dequeue(), i));
  EXPECT_TRUE(c->Empty());
  q->Clear();
  EXPECT_EQ(q->Size(), 0);
  EXPECT_EQ(q->Head(), nullptr);
  EXPECT_EQ(q->Tail(), nullptr);
}

TEST_F(DsQueue, RunnerFunctions) {
  int32_t h = DsQueue_Create();
  // The count is followed by pairs of real and text. A null text selects the real, so this
  // enqueues 5 and then "five".
  DsQueue_Enqueue(h, 2, 5.0, static_cast<const char*>(nullptr), 0.0, "five");
  // Negative handles are ignored silently here and in the size and clear calls below. Handle 9 is
  // reported instead, which accounts for the two errors.
  DsQueue_Enqueue(-1, 1, 1.0, static_cast<const char*>(nullptr));
  DsQueue_Enqueue(h, 0);
  EXPECT_EQ(DsQueue_Size(h), 2);
  EXPECT_TRUE(IsText(DsQueue_Get(h)->Tail(), "five"));
  Val out;
  DsQueue_Dequeue(h, &out);
  EXPECT_TRUE(IsReal(&out, 5));
  DsQueue_Dequeue(h, &out);
  // The queue is already empty, so this call overwrites the text in the output with real 0.
  DsQueue_Dequeue(h, &out);
  EXPECT_TRUE(IsReal(&out, 0));
  EXPECT_EQ(DsQueue_Size(-3), 0);
  DsQueue_Clear(-3);
  EXPECT_TRUE(TakeErrors().empty());
  DsQueue_Size(9);
  DsQueue_Enqueue(9, 1, 1.0, static_cast<const char*>(nullptr));
  EXPECT_EQ(TakeErrors(), std::vector<std::string>(2, DS_ERROR_NO_STRUCTURE));
}
