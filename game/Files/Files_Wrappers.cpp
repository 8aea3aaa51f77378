// Built-ins that read or write a named file, made to work on any path: a
// save writes to a temporary name the library chose and the library
// exports it to the path; a load has the library copy or import the path
// into reach first. Temporary files are the library's to clear at game end.
#include <cmath>

#include "Files/Files_Common.h"
#include "Script/Script_Main.h"

using namespace cvx;
using namespace game;

// Puts a script of nearly the same name in front of each file built-in, so that callers keep the
// usual argument order while the path is swapped for a name the built-in can reach. On a save, one
// temporary name goes first to the built-in or script and then, with the caller's path, to the
// export, whose result is returned. On a load, the copied or imported name takes the path's place
// and the built-in's or script's result comes back, except from _buffer_load_ext. The wrappers
// share no variables; the temporary name is all that links their steps.
VX_USE_EXTENSION(FS_unique_fname);
VX_USE_EXTENSION(FS_export_raw);
VX_USE_EXTENSION(FS_export_image);
VX_USE_EXTENSION(FS_export_image_adv);
VX_USE_EXTENSION(FS_copy_fast);
VX_USE_EXTENSION(FS_import_image);

namespace {

// Expands to the argc and args of the enclosing body, so it works in the scripts below but not in
// the helpers, which take their values as parameters.
#define A(i) Argument(argc, args, i)

// Yields a name only; the step that follows has to write the file before it can be exported. A
// second call would ask for another name, so callers keep the result in a local and use it twice.
Local Temp(CObjInstance** self, CObjInstance** other, const char* ending) {
  return Ext(self, other, vxe_FS_unique_fname, "", ending);
}
// The result is the name to read from, not a status: callers hand it on in place of the path.
// Buffers, models, sounds and script loads come this way, images through Import.
Local Copy(CObjInstance** self, CObjInstance** other, const ScriptValue& file) {
  return Ext(self, other, vxe_FS_copy_fast, file);
}
Local Import(CObjInstance** self, CObjInstance** other, const ScriptValue& file) {
  return Ext(self, other, vxe_FS_import_image, file);
}
Local ExportRaw(CObjInstance** self, CObjInstance** other, const ScriptValue& temp, const ScriptValue& file) {
  return Ext(self, other, vxe_FS_export_raw, temp, file);
}
Local ExportImage(CObjInstance** self, CObjInstance** other, const ScriptValue& temp, const ScriptValue& file) {
  return Ext(self, other, vxe_FS_export_image, temp, file);
}
Local ExportImageAdv(CObjInstance** self, CObjInstance** other, const ScriptValue& temp, const ScriptValue& file,
                     const ScriptValue& extra) {
  return Ext(self, other, vxe_FS_export_image_adv, temp, file, extra);
}
// The script an argument names (cut toward zero); -1 when it names none,
// which the script-running wrappers then skip.
int32_t ScriptOf(const ScriptValue& v) {
  // 7.9 gives script 7, and -0.5 is cut to zero and so means script 0. NaN fails the first
  // comparison and ends as -1. The range test has to come before the cast, because converting an
  // out-of-range double to int32_t is undefined.
  const double d = std::trunc(Num(v));
  return d >= 0 && d < 2147483647.0 && Script_Exists(int32_t(d)) ? int32_t(d) : -1;
}

}  // namespace

// ---- saves: temporary name, built-in, export --------------------------------

CVX_SCRIPT(_buffer_save) {
  Local temp = Temp(self, other, "");
  Builtin(self, other, vxf_buffer_save, A(0), temp);
  // The export runs whatever the built-in returned, and its result is the only one the caller
  // sees.
  return Return(res, ExportRaw(self, other, temp, A(1)));
}
CVX_SCRIPT(_buffer_save_ext) {
  Local temp = Temp(self, other, "");
  // The temporary name stands exactly where the path stood, so arguments 2 and 3 keep their
  // positions.
  Builtin(self, other, vxf_buffer_save_ext, A(0), temp, A(2), A(3));
  return Return(res, ExportRaw(self, other, temp, A(1)));
}
CVX_SCRIPT(_background_save) {
  Local temp = Temp(self, other, ".png");
  Builtin(self, other, vxf_background_save, A(0), temp);
  return Return(res, ExportImage(self, other, temp, A(1)));
}
CVX_SCRIPT(_background_save_adv) {
  // The _adv forms call the same built-in as the plain ones; the additional last argument goes to
  // the export alone.
  Local temp = Temp(self, other, ".png");
  Builtin(self, other, vxf_background_save, A(0), temp);
  return Return(res, ExportImageAdv(self, other, temp, A(1), A(2)));
}
CVX_SCRIPT(_d3d_model_save) {
  Local temp = Temp(self, other, ".txt");
  Builtin(self, other, vxf_d3d_model_save, A(0), temp);
  return Return(res, ExportRaw(self, other, temp, A(1)));
}
CVX_SCRIPT(_screen_save) {
  // Screen and surface saves use a .bmp temporary, sprites and backgrounds a .png one.
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_screen_save, temp);
  return Return(res, ExportImage(self, other, temp, A(0)));
}
CVX_SCRIPT(_screen_save_adv) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_screen_save, temp);
  return Return(res, ExportImageAdv(self, other, temp, A(0), A(1)));
}
CVX_SCRIPT(_screen_save_part) {
  Local temp = Temp(self, other, ".bmp");
  // The path is argument 0 here, so the four values for the part are 1 to 4, and the _adv form
  // finds its extra at 5.
  Builtin(self, other, vxf_screen_save_part, temp, A(1), A(2), A(3), A(4));
  return Return(res, ExportImage(self, other, temp, A(0)));
}
CVX_SCRIPT(_screen_save_part_adv) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_screen_save_part, temp, A(1), A(2), A(3), A(4));
  return Return(res, ExportImageAdv(self, other, temp, A(0), A(5)));
}
CVX_SCRIPT(_sprite_save) {
  Local temp = Temp(self, other, ".png");
  // Two arguments come before the path, which is therefore number 2; the strip forms take one
  // fewer and have it at 1.
  Builtin(self, other, vxf_sprite_save, A(0), A(1), temp);
  return Return(res, ExportImage(self, other, temp, A(2)));
}
CVX_SCRIPT(_sprite_save_adv) {
  Local temp = Temp(self, other, ".png");
  Builtin(self, other, vxf_sprite_save, A(0), A(1), temp);
  return Return(res, ExportImageAdv(self, other, temp, A(2), A(3)));
}
CVX_SCRIPT(_sprite_save_strip) {
  Local temp = Temp(self, other, ".png");
  Builtin(self, other, vxf_sprite_save_strip, A(0), temp);
  return Return(res, ExportImage(self, other, temp, A(1)));
}
CVX_SCRIPT(_sprite_save_strip_adv) {
  Local temp = Temp(self, other, ".png");
  Builtin(self, other, vxf_sprite_save_strip, A(0), temp);
  return Return(res, ExportImageAdv(self, other, temp, A(1), A(2)));
}
CVX_SCRIPT(_surface_save) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_surface_save, A(0), temp);
  return Return(res, ExportImage(self, other, temp, A(1)));
}
CVX_SCRIPT(_surface_save_adv) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_surface_save, A(0), temp);
  return Return(res, ExportImageAdv(self, other, temp, A(1), A(2)));
}
CVX_SCRIPT(_surface_save_part) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_surface_save_part, A(0), temp, A(2), A(3), A(4), A(5));
  return Return(res, ExportImage(self, other, temp, A(1)));
}
CVX_SCRIPT(_surface_save_part_adv) {
  Local temp = Temp(self, other, ".bmp");
  Builtin(self, other, vxf_surface_save_part, A(0), temp, A(2), A(3), A(4), A(5));
  // With the surface in front, everything sits one place later than in the screen version: path 1,
  // part 2 to 5, extra 6.
  return Return(res, ExportImageAdv(self, other, temp, A(1), A(6)));
}
// _std_save(file, script): the script writes the temporary file.
CVX_SCRIPT(_std_save) {
  Local temp = Temp(self, other, "");
  // Zero is a valid script index, hence the test against 0 rather than for truth. A -1 skips only
  // this call; the export below still takes place.
  if (int32_t script = ScriptOf(A(1)); script >= 0) Script(self, other, script, temp);
  return Return(res, ExportRaw(self, other, temp, A(0)));
}
// _std_save_arg(script, file, value)
CVX_SCRIPT(_std_save_arg) {
  Local temp = Temp(self, other, "");
  // Script and file are in the opposite order to _std_save. The script receives the temporary name
  // first and the caller's value second.
  if (int32_t script = ScriptOf(A(0)); script >= 0) Script(self, other, script, temp, A(2));
  return Return(res, ExportRaw(self, other, temp, A(1)));
}

// ---- loads: copy or import, then the built-in -------------------------------

CVX_SCRIPT(_buffer_load) { return Return(res, Builtin(self, other, vxf_buffer_load, Copy(self, other, A(0)))); }
CVX_SCRIPT(_buffer_load_ext) {
  // The built-in's result is dropped, and the caller gets 0 in every case.
  Builtin(self, other, vxf_buffer_load_ext, A(0), Copy(self, other, A(1)), A(2));
  return Return(res, 0);
}
CVX_SCRIPT(_background_add) {
  return Return(res, Builtin(self, other, vxf_background_add, Import(self, other, A(0)), A(1), A(2)));
}
CVX_SCRIPT(_background_replace) {
  return Return(res, Builtin(self, other, vxf_background_replace, A(0), Import(self, other, A(1)), A(2), A(3)));
}
CVX_SCRIPT(_d3d_model_load) {
  return Return(res, Builtin(self, other, vxf_d3d_model_load, A(0), Copy(self, other, A(1))));
}
CVX_SCRIPT(_sound_add) {
  return Return(res, Builtin(self, other, vxf_sound_add, Copy(self, other, A(0)), A(1), A(2)));
}
CVX_SCRIPT(_sound_replace) {
  return Return(res, Builtin(self, other, vxf_sound_replace, A(0), Copy(self, other, A(1)), A(2), A(3)));
}
CVX_SCRIPT(_sprite_add) {
  return Return(res, Builtin(self, other, vxf_sprite_add, Import(self, other, A(0)), A(1), A(2), A(3), A(4), A(5)));
}
CVX_SCRIPT(_sprite_replace) {
  // The sprite to replace comes first, which moves the path to 1 and the remaining five values to
  // 2 to 6, against 1 to 5 in _sprite_add.
  return Return(res,
                Builtin(self, other, vxf_sprite_replace, A(0), Import(self, other, A(1)), A(2), A(3), A(4), A(5), A(6)));
}
// _std_load(script, file): the script reads the copy.
CVX_SCRIPT(_std_load) {
  // The copy is made before the script is looked up, so it happens even when no script is named;
  // res then goes back as it came in.
  Local copy = Copy(self, other, A(1));
  int32_t script = ScriptOf(A(0));
  return script >= 0 ? Return(res, Script(self, other, script, copy)) : res;
}
// _std_load_arg(script, file, value)
CVX_SCRIPT(_std_load_arg) {
  Local copy = Copy(self, other, A(1));
  int32_t script = ScriptOf(A(0));
  // The script sees the copy's name, not the caller's path, followed by the value.
  return script >= 0 ? Return(res, Script(self, other, script, copy, A(2))) : res;
}
