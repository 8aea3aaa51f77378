// The stage music and the attack sounds. objSoundManager streams the music
// from the data folder, loops it while the play room lasts, halves it while
// the game-over screen shows (user event 0), brings it back (user event 1)
// and stops every sound when the room ends. With the music file missing the
// stream is -1: nothing plays and the fades touch no sound.
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

CVX_EVENT(objSoundManager, Create, 0) {
  Slot(*self, instance::BGMStream) =
      Builtin(self, other, vxf_audio_create_stream, Add(Global(global::rootDir), "/data/Sound/Test.ogg"));
  Global(global::bgm) = noone;
  Slot(*self, instance::Volume) = 0.7;
}

// Room start: the music, looped at priority 10, at full gain at once.
CVX_EVENT(objSoundManager, Other, 4) {
  Global(global::bgm) = Builtin(self, other, vxf_audio_play_sound, Slot(*self, instance::BGMStream), 10, 1);
  Builtin(self, other, vxf_audio_sound_gain, Global(global::bgm), Slot(*self, instance::Volume), 0);
}

CVX_EVENT(objSoundManager, Other, 5) { Builtin(self, other, vxf_audio_stop_all); }

CVX_EVENT(objSoundManager, Other, 10) {
  Builtin(self, other, vxf_audio_sound_gain, Global(global::bgm), Num(Slot(*self, instance::Volume)) * 0.5, 80);
}

CVX_EVENT(objSoundManager, Other, 11) {
  Builtin(self, other, vxf_audio_sound_gain, Global(global::bgm), Slot(*self, instance::Volume), 80);
}

namespace {

void PlayOneOf(CObjInstance** self, CObjInstance** other, std::initializer_list<int32_t> sounds) {
  const int32_t k = ToInt(Builtin(self, other, vxf_irandom, double(sounds.size() - 1)));
  Builtin(self, other, vxf_audio_play_sound, sounds.begin()[k], 0, 0);
}

}  // namespace

CVX_SCRIPT(SwingSound) {
  PlayOneOf(self, other, {sound::sndSwing01, sound::sndSwing02, sound::sndSwing03, sound::sndSwing04});
  return res;
}

CVX_SCRIPT(HeavyPunchSound) {
  PlayOneOf(self, other, {sound::sndHeavyPunch00, sound::sndHeavyPunch01, sound::sndHeavyPunch02});
  return res;
}
