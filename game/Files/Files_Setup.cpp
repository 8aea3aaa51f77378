// The file-system extension's set-up, the initialisation function of its
// script file: both libraries learn the base folder, the project's folder
// in the user's application data, named after the running program.
#include <algorithm>

#include "Files/Files_Common.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_set_cv_save_area);
VX_USE_EXTENSION(FS_set_working_directory);

namespace {

// The name without its folders: everything up to the last "\" or "/" goes;
// a name without either is kept whole.
Local CutFolders(CObjInstance** self, CObjInstance** other, const ScriptValue& path) {
  double k = 0;
  for (const char* separator : {"\\", "/"})
    if (Num(Builtin(self, other, vxf_string_pos, separator, path)) > 0)
      k = std::max(k, Num(Call(cvx_Script__string_rpos, self, other, separator, path)));
  return Builtin(self, other, vxf_string_delete, path, 1, k);
}

}  // namespace

// FS_cvfilesystem_initialize_detail(): the local application data.
CVX_SCRIPT(FS_cvfilesystem_initialize_detail) { return Return(res, Call(cvx_Script__cvfilesystem_initialize, self, other, 1)); }

// _cvfilesystem_initialize(local)
CVX_SCRIPT(_cvfilesystem_initialize) {
  // 1. The project name.
  Local name = Call(cvx_Script__guess_project_filename, self, other);
  // 2. The folder reference, kept for the library to expand.
  const char* folder = Num(Argument(argc, args, 0)) > 0.5 ? "%localappdata%" : "%appdata%";
  // 3-4. Both libraries get the same base folder; their results are not looked at.
  Local base = Add(Add(Literal(folder), "/"), name);
  Ext(self, other, vxe_FS_set_cv_save_area, base);
  Ext(self, other, vxe_FS_set_working_directory, base);
  return Return(res, 0);
}

// _guess_project_filename(): the program's name without folders and ending,
// or the name of the game a runner was started with ("-game path").
CVX_SCRIPT(_guess_project_filename) {
  // 1-2. The command line's words; none gives the empty name.
  const double count = Num(Builtin(self, other, vxf_parameter_count));
  if (count < 1) return Return(res, "");
  // 3. Word 0 without its folders.
  Local name = CutFolders(self, other, Builtin(self, other, vxf_parameter_string, 0));
  // 4. A runner started with "-game" takes the game's path instead.
  if ((Eq(name, "Runner.exe") || Eq(name, "runner")) && count >= 3 &&
      Eq(Builtin(self, other, vxf_parameter_string, 1), "-game"))
    name = CutFolders(self, other, Builtin(self, other, vxf_parameter_string, 2));
  // 5. Without the part from the last "."; a name without one is kept whole.
  if (Num(Builtin(self, other, vxf_string_pos, ".", name)) > 0) {
    const double k = Num(Call(cvx_Script__string_rpos, self, other, ".", name)) - 1;
    name = Builtin(self, other, vxf_string_copy, name, 1, k);
  }
  // The game's own name as the data file spells it, so that the libraries'
  // folder is the runner's save area on a file system where case counts.
  Local project = Var(*self, vxv_game_project_name);
  if (Eq(Builtin(self, other, vxf_string_lower, name), Builtin(self, other, vxf_string_lower, project))) name = project;
  return Return(res, name);
}

// _string_rpos(what, text): the 1-based start of the last occurrence of
// what in text (occurrences may overlap); the length of text when there is
// none.
CVX_SCRIPT(_string_rpos) {
  const ScriptValue& what = Argument(argc, args, 0);
  Local text = Argument(argc, args, 1);
  double position = 0, step = 0;
  do {
    position += step;
    step = Num(Builtin(self, other, vxf_string_pos, what, text));
    text = Builtin(self, other, vxf_string_delete, text, 1, step);
  } while (step != 0);
  if (position == 0) position = Num(Builtin(self, other, vxf_string_length, text));
  return Return(res, position);
}
