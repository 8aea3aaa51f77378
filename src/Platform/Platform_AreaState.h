#pragma once
// The state an area owns, in a record every file may read and only the
// owning area's files may write: a write from another area, a test, the game
// or a tool does not compile. The build compiles each file of src/ with
// VX_AREA set to the name of its folder (CMakeLists.txt); files outside
// src/ have none, so they read an area's state and change it only through
// the area's functions, which keep its rules.
//
//   // Sound/Sound_Main.h: the record, read by any file
//   struct SoundMain { int channels = 32; bool noAudio = false; };
//   extern AreaState<SoundMain, "Sound"> Sound_Main;
//   inline constexpr const int& Audio_ChannelCount = Sound_Main->channels;
//   // Sound/Sound_Main.cpp, or any other file of src/Sound
//   AreaState<SoundMain, "Sound"> Sound_Main;
//   namespace { SoundMain& s = VX_OWN(Sound_Main); }
//   void Sound_Reset() { s = {}; }  // by value: no field is forgotten
//
// The wrapper is only a type: a read through `->`, `*` or a const reference
// bound to a field is a plain load of the global, as before. What must
// outlive a game's restart goes into a second record of its own, named for
// it (`...Kept`), so that a reset by value does not touch it.
// A header of the owning area that writes inline names its area itself:
// `Sound_Main.Mut<"Sound">()` (scripts/state-writers allows that spelling only
// under the area's own folder).
#include <cstddef>

template <size_t N>
struct AreaName {
  char name[N];
  constexpr AreaName(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) name[i] = text[i];
  }
};

template <size_t N, size_t M>
constexpr bool operator==(const AreaName<N>& a, const AreaName<M>& b) {
  if constexpr (N != M) {
    return false;
  } else {
    for (size_t i = 0; i < N; ++i) {
      if (a.name[i] != b.name[i]) return false;
    }
    return true;
  }
}

template <class T, AreaName Owner>
class AreaState {
 public:
  constexpr AreaState() = default;
  AreaState(const AreaState&) = delete;
  AreaState& operator=(const AreaState&) = delete;

  constexpr const T& operator*() const noexcept { return value_; }
  constexpr const T* operator->() const noexcept { return &value_; }

  // The writable record, for a file of the owning area (Writer: the area of
  // the file that asks, VX_AREA through VX_OWN).
  template <AreaName Writer>
  constexpr T& Mut() noexcept {
    static_assert(Writer == Owner, "only the owning area writes its state: call one of its functions");
    return value_;
  }

 private:
  T value_{};
};

#ifndef VX_AREA
#define VX_AREA "(a file outside the runner's areas)"
#endif
// The owning area's writable view of one of its records.
#define VX_OWN(state) ((state).template Mut<VX_AREA>())
