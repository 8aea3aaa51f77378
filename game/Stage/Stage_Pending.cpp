// TEMPORARY: stand-ins for the game's file scripts until they land; this
// file goes when they do.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform/Console.h"
#include "Stage/Stage_Common.h"

using namespace cvx;
using namespace game;

// Numbers in a stage file are whole values of one, two or four bytes, high byte first, stored with
// a bias so that some selectors can hold negatives; the read and write scripts share Bias and
// Width and so mirror each other. Pictures are decoded into a temporary file, handed to the runner
// by path, and the file is deleted once the runner has loaded it.
VX_USE_EXTENSION(FS_file_bin_read_byte);
VX_USE_EXTENSION(FS_file_bin_write_byte);

namespace {
// Added on writing and taken off on reading: with selector 4, -1 is stored as 2046, the bytes 7
// and 254.
double Bias(int s) { return s == 3 ? 127 : s == 4 ? 2047 : s == 5 ? 134217727 : 0; }
// Has to agree with stage::Width for the selectors the stage file uses: 0, 1, 4 and 5.
int Width(int s) { return s == 0 || s == 3 ? 1 : s == 1 || s == 4 ? 2 : 4; }

// The picture under the data root, unscrambled into a temporary file.
Local Unscrambled(const ScriptValue& name) {
  std::string path = stage::Text(Global(global::rootDir)) + stage::Text(name);
  std::ifstream in(path, std::ios::binary);
  // The undefined result tells the callers to answer with the "not found" picture.
  if (!in) return Local();
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  for (char& c : bytes) c = char(c ^ 0xA7);
  std::string temp = path + ".png.tmp";
  // The unnamed stream is closed at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(temp, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return Local(temp.c_str());
}
}  // namespace

CVX_SCRIPT(readBinaryValue) {
  const int s = int(Num(Argument(argc, args, 1)));
  // An unknown selector reads nothing and leaves the file position alone.
  if (s < 0 || s > 5) return Return(res, -99999);
  double v = 0;
  for (int i = 0; i < Width(s); ++i) v = v * 256 + Num(Ext(self, other, vxe_FS_file_bin_read_byte, Argument(argc, args, 0)));
  return Return(res, v - Bias(s));
}

CVX_SCRIPT(writeBinaryValue) {
  const int s = int(Num(Argument(argc, args, 2)));
  if (s < 0 || s > 5) return res;
  // The fraction is cut after the bias is added, so with selector 4 a value of -1.5 becomes 2045
  // and reads back as -2.
  const int64_t t = int64_t(std::trunc(Num(Argument(argc, args, 1)) + Bias(s)));
  // Only the low bytes are kept: 65536 with selector 1 writes two zero bytes, so callers keep to
  // the selector's range.
  for (int i = Width(s) - 1; i >= 0; --i)
    Ext(self, other, vxe_FS_file_bin_write_byte, Argument(argc, args, 0), double((t >> (8 * i)) & 255));
  return res;
}

CVX_SCRIPT(decrypt_sprite_add) {
  Local file = Unscrambled(Argument(argc, args, 0));
  if (file.Value().Kind() != VALUE_STRING) return Return(res, sprite::sprNotFound);
  Local made = Builtin(self, other, vxf_sprite_add, file, Argument(argc, args, 1), Argument(argc, args, 2),
                       Argument(argc, args, 3), Argument(argc, args, 4), Argument(argc, args, 5));
  // The file can go only after the sprite is made from it.
  std::remove(stage::Text(file).c_str());
  return Return(res, std::move(made));
}

CVX_SCRIPT(decrypt_background_add) {
  Local file = Unscrambled(Argument(argc, args, 0));
  if (file.Value().Kind() != VALUE_STRING) return Return(res, background::bgNotFound);
  Local made = Builtin(self, other, vxf_background_add, file, Argument(argc, args, 1), Argument(argc, args, 2));
  std::remove(stage::Text(file).c_str());
  return Return(res, std::move(made));
}

CVX_SCRIPT(outputDebugMessage) {
  Local name = Builtin(self, other, vxf_object_get_name, Var(*self, vxv_object_index));
  dbg_csol.Output("%s:%s\n", stage::Text(name).c_str(), stage::Text(Argument(argc, args, 0)).c_str());
  return res;
}

CVX_SCRIPT(count_text_file_line) { return Return(res, 10); }
