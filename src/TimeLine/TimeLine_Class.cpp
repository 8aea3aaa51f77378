/*
 * Keeps a timeline's moments in one growable array sorted by step. Loading and inserting both scan
 * back from the end for the place and leave the shifting to Insert, while lookups match a step
 * exactly. Each slot owns its event, so a moment that is dropped or given another event passes its
 * old one to FreeEvent first.
 */
#include "TimeLine/TimeLine_Class.h"

#include <cstring>

#include "Code/Code_Record.h"
#include "Object/Object_Class.h"
#include "Platform/MemoryManager.h"
#include "Data/Data_ChunkFormat.h"
#include "Data/Data_Image.h"

using namespace datafile;

void* CTimeLine::operator new(size_t size) { return MEM_ALLOC(size); }
void CTimeLine::operator delete(void* block) { MemoryManager_Free(block); }

CTimeLine::~CTimeLine() {
  Clear();
  MemoryManager_Free(m_moments);
}

void CTimeLine::FreeEvent(intptr_t event) {
  // A script event is a number, not an address: script 3 is stored as 7 and must not reach delete.
  if (event && !TimeLine_EventIsScript(event)) delete reinterpret_cast<CEvent*>(event);
}

void CTimeLine::LoadFromChunk(uint32_t e) {
  Clear();
  const uint32_t n = DataFile_U32(e + TMLN_MOMENTS);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t m = e + TMLN_MOMENTS + 4 + TMLN_MOMENT_SIZE * i;
    auto* ev = new CEvent;
    ev->m_codeIndex = DataFile_S32(m + 4);
    ev->m_code = Code_Get(ev->m_codeIndex);
    // In step order; moments of one step keep the file's order.
    const int32_t step = DataFile_S32(m);
    // With steps 0, 10, 10, 20 a new 10 stops at index 3, behind its equals.
    int32_t at = m_count;
    while (at > 0 && m_moments[at - 1].time > step) --at;
    Insert(at, step, reinterpret_cast<intptr_t>(ev));
  }
}

void CTimeLine::Clear() {
  for (int32_t i = 0; i < m_count; ++i) FreeEvent(m_moments[i].event);
  // The block and its capacity stay for reuse; only the destructor frees it.
  m_count = 0;
}

int32_t CTimeLine::FindMoment(int32_t step) const {
  for (int32_t i = 0; i < m_count; ++i)
    if (m_moments[i].time == step) return i;
  return -1;
}

void CTimeLine::Insert(int32_t at, int32_t step, intptr_t event) {
  if (m_count == m_capacity) {
    const int32_t want = m_capacity < 8 ? 8 : m_capacity * 2;
    MEM_SETLENGTH(&m_moments, sizeof(TimeLineMoment) * size_t(want));
    m_capacity = want;
  }
  std::memmove(m_moments + at + 1, m_moments + at, sizeof(TimeLineMoment) * size_t(m_count - at));
  m_moments[at] = TimeLineMoment{step, event};
  ++m_count;
}

void CTimeLine::InsertMoment(int32_t step, int32_t script) {
  int32_t at = m_count;
  while (at > 0 && m_moments[at - 1].time > step) --at;
  Insert(at, step, TimeLine_ScriptEvent(script));
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script) {
  // Where several moments share the step, only the first is changed.
  const int32_t i = FindMoment(step);
  if (i < 0) return;
  FreeEvent(m_moments[i].event);
  m_moments[i].event = TimeLine_ScriptEvent(script);
}

void CTimeLine::ClearMoment(int32_t step) {
  const int32_t i = FindMoment(step);
  if (i < 0) return;
  FreeEvent(m_moments[i].event);
  std::memmove(m_moments + i, m_moments + i + 1, sizeof(TimeLineMoment) * size_t(m_count - i - 1));
  --m_count;
}
