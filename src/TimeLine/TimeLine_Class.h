#pragma once
// A timeline: moments in ascending step order, each a step and what runs at
// it: a code unit of the data file, or a script. A moment whose event is a
// script keeps the script index tagged with its lowest bit set (2 x index +
// 1); any other event is the address of the moment's code record.
#include <cstddef>
#include <cstdint>

class CEvent;

struct TimeLineMoment {
  int32_t time;
  intptr_t event;  // a CEvent* (even), or 2 x script index + 1
};

// Whether a moment's event is a script, and which.
inline bool TimeLine_EventIsScript(intptr_t event) { return (event & 1) != 0; }
inline int32_t TimeLine_EventScript(intptr_t event) { return int32_t(event >> 1); }
inline intptr_t TimeLine_ScriptEvent(int32_t script) { return intptr_t(script) * 2 + 1; }

class CTimeLine {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block);

  CTimeLine() = default;
  ~CTimeLine();
  CTimeLine(const CTimeLine&) = delete;
  CTimeLine& operator=(const CTimeLine&) = delete;

  // Reads one TMLN entry at that offset of the loaded data file; each
  // moment's code index becomes a code record of its own (the name goes
  // to the timeline table).
  void LoadFromChunk(uint32_t entry);

  // Removes every moment.
  void Clear();
  int32_t GetCount() const { return m_count; }
  // The step of moment index; 0 outside.
  int32_t GetTime(int32_t index) const { return index >= 0 && index < m_count ? m_moments[index].time : 0; }
  // The event of moment index; 0 outside.
  intptr_t GetEvent(int32_t index) const { return index >= 0 && index < m_count ? m_moments[index].event : 0; }
  // The index of the moment at exactly that step, or -1.
  int32_t FindMoment(int32_t step) const;
  // A new moment at the step, after any moment of the same step, whose
  // event is the script.
  void InsertMoment(int32_t step, int32_t script);
  // The moment at the step gets the script as its event (a code record it
  // had is deleted); nothing when there is no moment at the step.
  void SetMomentScript(int32_t step, int32_t script);
  // Removes the moment at exactly that step.
  void ClearMoment(int32_t step);
  // The last moment's step, 0 without moments.
  int32_t MaxTime() const { return m_count ? m_moments[m_count - 1].time : 0; }

 private:
  void Insert(int32_t at, int32_t step, intptr_t event);
  static void FreeEvent(intptr_t event);

  TimeLineMoment* m_moments = nullptr;  // managed
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};
