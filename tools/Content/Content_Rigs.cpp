// The rigs: game/content/rigs.json read into parts and motions, the parts'
// pictures painted and scrambled, and every file of a rig's folder written
// in the formats the game's readers take (the same bytes the game's own
// writers give for the same rig).
#include "Content/Content_Rigs.h"

#include <json-c/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "Content/Content_Json.h"
#include "Files/Files_Format.h"

namespace content {

using namespace json;

namespace {

// A part is known by its position in the rig's list: that number is its parent link, its index in
// each key's vectors, its picture's place in image.dat and the part byte in the written records.
// Reordering parts therefore changes all of them together.
struct Part {
  std::string name;
  int parent = -1;  // part number, -1 for none
  bool base = false, parentScale = false;
  double rate = 1;
  double atX = 0, atY = 0;  // offset from the parent's pivot (or the rig's origin) at rest
  double order = 0;         // draw order
  PartPicture picture;
};

// One key: its time in frames and each part's angle and offset from rest.
struct Key {
  double t = 0;
  // Parallel to the rig's parts: entry i belongs to part i, and all three have one entry per part.
  // Angles are in degrees.
  std::vector<double> angle, dx, dy;
};

// Keys are complete poses, not differences from the key before, with times that start at 0 and
// strictly rise; ReadRig refuses anything else.
struct Motion {
  std::string name;
  std::vector<Key> keys;
};

// Filled by ReadRig, then only read by the writers and the sheet, so the limits checked while
// reading hold for all the later code.
struct Rig {
  std::string name;
  double hp = 100, scale = 1, interpolation = 1;
  std::vector<Part> parts;
  std::vector<Motion> motions;
};

// Replaces whatever is already at the path. A path that can't be opened puts the stream in a
// failed state, which the result reports.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

// ---- the formats -----------------------------------------------------------

// The typed-integer codec as the game writes it: selectors 0 and 3 give one
// byte, 1 and 4 two, 2 and 5 four (big-endian); 3, 4 and 5 add their bias.
void Put(std::vector<uint8_t>* out, int selector, double value) {
  static const double kBias[6] = {0, 0, 0, double(files::kBias3), double(files::kBias4), double(files::kBias5)};
  // The fraction is dropped toward zero, not rounded, so 2.9 is written as 2; callers that want
  // the nearest whole number round first.
  const int64_t t = int64_t(std::trunc(value + kBias[selector]));
  const int width = selector == 0 || selector == 3 ? 1 : selector == 1 || selector == 4 ? 2 : 4;
  // Highest byte first, and only the low bytes that fit the width are kept. With selector 1, 300
  // becomes the bytes 1 and 44.
  for (int i = width - 1; i >= 0; --i) out->push_back(uint8_t((t >> (8 * i)) & 255));
}

// A two-byte zero, then records that each start with a one-byte key and carry the value in the
// width that key calls for, then the end byte. The part count goes into a single byte, which is
// why ReadRig stops at 255 parts.
std::vector<uint8_t> BaseFile(const Rig& r) {
  std::vector<uint8_t> b;
  Put(&b, 1, 0);
  Put(&b, 0, 0), Put(&b, 0, double(r.parts.size()));
  Put(&b, 0, 1), Put(&b, 1, r.hp);
  // No mask picture of its own: the game's sprMask, which the file leaves out.
  Put(&b, 0, 3), Put(&b, 0, r.interpolation);
  // Scale is stored in hundredths, rounded because Put would otherwise cut a product that lands
  // just under a whole number. A scale of 1.25 becomes 125.
  Put(&b, 0, 4), Put(&b, 1, std::round(r.scale * 100));
  b.push_back(uint8_t(files::kFrameEnd));
  return b;
}

// Every part has its own picture, at its own position in the image list.
std::vector<uint8_t> PartFile(const Rig& r) {
  std::vector<uint8_t> b;
  Put(&b, 1, 0);
  for (size_t i = 0; i < r.parts.size(); ++i) {
    const Part& p = r.parts[i];
    auto element = [&](int key, int selector, double value) {
      // Each record is key, part number, value. The first two take one byte each; the selector
      // sets the width of the third.
      Put(&b, 0, key), Put(&b, 0, double(i)), Put(&b, selector, value);
    };
    // Only values that differ from the defaults in Part are written: a part with no parent, not a
    // base, at rate 1 and without parentScale gets just its picture record.
    if (p.parent >= 0) element(0, 0, p.parent);
    element(1, 0, double(i));
    if (p.base) element(2, 0, 1);
    // The rate is held in ten-thousandths in four bytes, so 0.5 is written as 5000. The small
    // tolerance treats a rate that is 1 but for floating-point noise as the default.
    if (std::fabs(p.rate - 1) > 1e-10) element(3, 2, p.rate * 10000);
    if (p.parentScale) element(4, 0, 1);
  }
  b.push_back(uint8_t(files::kFrameEnd));
  return b;
}

std::vector<uint8_t> MotionBase(const Motion& m) {
  std::vector<uint8_t> b;
  Put(&b, 1, 0);
  for (size_t k = 0; k < m.keys.size(); ++k) {
    // Two records per key: its time in two bytes, then a fixed 1 under key 1. Key number 1 at
    // frame 12 gives the bytes 0, 1, 0, 12 and then 1, 1, 1.
    Put(&b, 0, 0), Put(&b, 0, double(k)), Put(&b, 1, m.keys[k].t);
    Put(&b, 0, 1), Put(&b, 0, double(k)), Put(&b, 0, 1);
  }
  b.push_back(uint8_t(files::kFrameEnd));
  return b;
}

// Per key, per part, the 27 values in the writer's order; values stored
// times 100 are whole numbers here, so they reload and save unchanged.
std::vector<uint8_t> MotionPart(const Rig& r, const Motion& m) {
  std::vector<uint8_t> b;
  Put(&b, 1, 0);
  for (size_t k = 0; k < m.keys.size(); ++k)
    for (size_t i = 0; i < r.parts.size(); ++i) {
      const Part& p = r.parts[i];
      const Key& key = m.keys[k];
      // The order of the table is the order in the file, so it must stay the writer's order. Only
      // values 0 to 3 come from the rig; the others are written at their table defaults.
      for (int valueKey : files::kMotionWriteOrder) {
        double v = files::kMotionDefault[valueKey];
        switch (valueKey) {
          // The file holds the whole offset from the parent, rest position plus the key's own
          // shift, as a whole number: atX 3 with dx 0.4 is written as 3.
          case 0: v = std::round(p.atX + key.dx[i]); break;
          case 1: v = std::round(p.atY + key.dy[i]); break;
          case 2: v = std::round(key.angle[i]); break;
          case 3: v = std::round(p.order); break;
          default: break;
        }
        // The second rounding matters because Put truncates: 0.29 * 100 comes out a hair under 29
        // in floating point and would be stored as 28.
        if (files::kMotionTimes100[valueKey]) v = std::round(v * 100);
        Put(&b, 0, valueKey), Put(&b, 0, double(i)), Put(&b, 0, double(k));
        Put(&b, files::kMotionSelector[valueKey], v);
      }
    }
  b.push_back(uint8_t(files::kFrameEnd));
  return b;
}

// ---- the description ---------------------------------------------------------

bool ReadColour(json_object* v, Colour* out) { return v && Colour_Parse(json_object_get_string(v), out); }

// Reads one part against the rig as filled so far. The caller adds the part to the list only after
// this succeeds, so a part can't be its own parent.
bool ReadPart(json_object* d, const Rig& r, Part* p, std::string* error) {
  p->name = Str(d, "name");
  const std::string parent = Str(d, "parent");
  if (!parent.empty()) {
    // The list holds only earlier parts, so a parent's number is always lower than its child's.
    // DrawPose depends on this to place all parts in one forward pass.
    for (size_t i = 0; i < r.parts.size(); ++i)
      if (r.parts[i].name == parent) p->parent = int(i);
    if (p->parent < 0) return *error = r.name + ", " + p->name + ": the parent " + parent + " must come first", false;
  }
  p->base = Num(d, "base", 0) > 0.5;
  p->parentScale = Num(d, "parentScale", 0) > 0.5;
  p->rate = Num(d, "rate", 1);
  // Without an order of its own a part takes the number of parts already read, so the third part
  // gets 2 and the default order follows the list.
  p->order = Num(d, "order", double(r.parts.size()));
  json_object* at = Get(d, "at");
  if (Len(at) == 2) p->atX = json_object_get_double(At(at, 0)), p->atY = json_object_get_double(At(at, 1));
  json_object* pic = Get(d, "picture");
  PartPicture& q = p->picture;
  q.painter = Str(pic, "painter");
  json_object* size = Get(pic, "size");
  json_object* origin = Get(pic, "origin");
  if (Len(size) != 2 || Len(origin) != 2) return *error = r.name + ", " + p->name + ": a picture needs a size and an origin", false;
  q.width = json_object_get_int(At(size, 0)), q.height = json_object_get_int(At(size, 1));
  q.originX = json_object_get_int(At(origin, 0)), q.originY = json_object_get_int(At(origin, 1));
  // Checked here because these sizes go straight into the Canvas that MakeRigs creates for the
  // part.
  if (q.width <= 0 || q.height <= 0 || q.width > 512 || q.height > 512)
    return *error = r.name + ", " + p->name + ": picture size out of range", false;
  // Every numeric field of the picture is passed on under its own name, so a painter can gain a
  // new parameter without a change here. Strings and arrays such as painter, size and origin match
  // neither branch and are left to the reads above.
  json_object_object_foreach(pic, key, value) {
    std::string k = key;
    if (k == "colours") {
      json_object_object_foreach(value, role, cv) {
        Colour c;
        if (!ReadColour(cv, &c)) return *error = r.name + ", " + p->name + ": bad colour for " + role, false;
        q.colour[role] = c;
      }
    } else if (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int)) {
      q.number[k] = json_object_get_double(value);
    }
  }
  return true;
}

// A pose: part name -> angle, or [angle, dx, dy]. Parts not named keep what
// they had.
bool ReadPose(json_object* pose, const Rig& r, Key* key, const std::string& where, std::string* error) {
  // Works on a key that already holds a pose and overwrites only what is named. The key's vectors
  // must have been sized to the part count beforehand, since they are indexed by part number.
  json_object_object_foreach(pose, name, value) {
    size_t i = 0;
    while (i < r.parts.size() && r.parts[i].name != name) ++i;
    // An unknown name is an error rather than skipped, so a misspelt part shows up at once instead
    // of leaving a limb still.
    if (i == r.parts.size()) return *error = where + ": no part " + name, false;
    if (json_object_is_type(value, json_type_array)) {
      if (Len(value) != 3) return *error = where + ", " + name + ": [angle, dx, dy]", false;
      key->angle[i] = json_object_get_double(At(value, 0));
      key->dx[i] = json_object_get_double(At(value, 1));
      key->dy[i] = json_object_get_double(At(value, 2));
    } else {
      // A bare number changes the angle alone; dx and dy keep the values carried in from the rest
      // pose or an earlier key.
      key->angle[i] = json_object_get_double(value);
    }
  }
  return true;
}

// Parts come first, since the rest pose and the motions refer to them by name. On failure the rig
// may be half filled, and MakeRigs drops it.
bool ReadRig(json_object* d, Rig* r, std::string* error) {
  r->name = Str(d, "name");
  // The name becomes one folder under data/Doll, so separators and dots are refused to keep it a
  // single path step.
  if (r->name.empty() || r->name.find_first_of("/\\.") != std::string::npos)
    return *error = "a rig needs a plain name", false;
  r->hp = Num(d, "hp", 100);
  r->scale = Num(d, "scale", 1);
  r->interpolation = Num(d, "interpolation", 1);
  json_object* parts = Get(d, "parts");
  for (size_t i = 0; i < Len(parts); ++i) {
    Part p;
    if (!ReadPart(At(parts, i), *r, &p, error)) return false;
    r->parts.push_back(p);
  }
  // Part counts and part numbers are written as single bytes, hence the upper limit.
  if (r->parts.empty() || r->parts.size() > 255) return *error = r->name + ": 1 to 255 parts", false;
  const size_t n = r->parts.size();
  Key rest;
  rest.angle.assign(n, 0), rest.dx.assign(n, 0), rest.dy.assign(n, 0);
  if (!ReadPose(Get(d, "rest"), *r, &rest, r->name + " rest", error)) return false;
  json_object* motions = Get(d, "motions");
  for (size_t m = 0; m < Len(motions); ++m) {
    json_object* md = At(motions, m);
    Motion motion;
    motion.name = Str(md, "name");
    if (motion.name.empty() || motion.name.find_first_of("\\.") != std::string::npos || motion.name[0] == '/')
      return *error = r->name + ": motion " + std::to_string(m) + " needs a plain name", false;
    // Each motion starts again from the rest pose, but this one key is reused for all its keys, so
    // poses accumulate. If key 0 sets an arm to 30 and key 1 names only a leg, the arm is still at
    // 30 in key 1.
    Key key = rest;
    json_object* keys = Get(md, "keys");
    for (size_t k = 0; k < Len(keys); ++k) {
      json_object* kd = At(keys, k);
      const std::string where = r->name + " " + motion.name + " key " + std::to_string(k);
      // A missing time repeats the previous one. That is fine for the first key, which then gets
      // 0, but a later key without a time fails the rising check below.
      key.t = Num(kd, "t", key.t);
      if (!ReadPose(Get(kd, "pose"), *r, &key, where, error)) return false;
      if (k > 0 && key.t <= motion.keys.back().t) return *error = where + ": times must rise", false;
      motion.keys.push_back(key);
    }
    // The key number is written as one byte in the motion files, which sets the upper limit.
    if (motion.keys.size() < 2 || motion.keys.size() > 255) return *error = r->name + " " + motion.name + ": 2 to 255 keys", false;
    if (motion.keys[0].t != 0) return *error = r->name + " " + motion.name + ": the first key is at 0", false;
    r->motions.push_back(motion);
  }
  if (r->motions.empty()) return *error = r->name + ": no motions", false;
  return true;
}

// ---- writing ---------------------------------------------------------------

bool WriteRig(const Rig& r, const std::vector<std::unique_ptr<Canvas>>& pictures, const std::string& out,
              std::vector<std::string>* written, std::string* error) {
  const std::string rel = "data/Doll/" + r.name;
  const std::string dir = out + "/" + rel;
  if (!MakeDirs(dir)) return *error = "cannot make " + dir, false;
  // Writes one file of the rig's folder and records it, relative to the output root, only once the
  // write has succeeded. After a failure the list still names the files that were completed.
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!WriteFile(dir + "/" + name, bytes)) return *error = "cannot write " + dir + "/" + name, false;
    written->push_back(rel + "/" + name);
    return true;
  };
  // Gathers image.dat, one line per part in part order. PartFile gives part i picture number i, so
  // the two must keep the same order.
  std::string list;
  for (size_t i = 0; i < r.parts.size(); ++i) {
    const Part& p = r.parts[i];
    // The picture as PNG, scrambled byte by byte.
    const std::string png = dir + "/" + p.name + ".png";
    // The canvas writes its PNG to a path, so the picture goes through a plain file that is read
    // back and then removed; only the scrambled copy stays.
    if (!pictures[i]->WritePng(png)) return *error = "cannot write " + png, false;
    std::ifstream f(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    f.close();
    std::remove(png.c_str());
    // XOR with one fixed key undoes itself, so a reader gets the PNG back by the same pass.
    for (uint8_t& b : bytes) b = uint8_t(b ^ files::kScrambleKey);
    // "[a]" in the name loads the picture with its own alpha. Without it the
    // loader keys the background on the bottom-left pixel's colour and makes
    // every other pixel opaque: a part painted to that corner (a boot, a
    // staff's glow) would stand in a black box, and every soft edge would
    // turn hard.
    const std::string file = p.name + "[a].spr";
    if (!write(file, bytes)) return false;
    // The two numbers after the 1 are the picture's origin, the pixel that sits on the part's
    // pivot. A part named arm with origin 12, 30 gives "1,12,30,/arm[a].spr".
    list += "1," + std::to_string(p.picture.originX) + "," + std::to_string(p.picture.originY) + ",/" + file + "\r\n";
  }
  if (!write("image.dat", std::vector<uint8_t>(list.begin(), list.end()))) return false;
  if (!write("chrbase.dat", BaseFile(r)) || !write("chrpart.dat", PartFile(r))) return false;
  std::string motions;
  for (const Motion& m : r.motions) {
    motions += m.name + "\r\n";
    // Each motion is a pair of files sharing its name, and motion.dat lists those names without
    // their endings, in the rig's order.
    if (!write(m.name + ".motbase", MotionBase(m)) || !write(m.name + ".motpart", MotionPart(r, m))) return false;
  }
  return write("motion.dat", std::vector<uint8_t>(motions.begin(), motions.end()));
}

// ---- the sheet ---------------------------------------------------------------

// One key of a motion drawn as the game places it: each part on its
// parent's pivot, turned by the parent's angle, in falling depth order.
void DrawPose(cairo_t* cr, const Rig& r, const Key& key, const std::vector<std::unique_ptr<Canvas>>& pictures, double x,
              double y) {
  const size_t n = r.parts.size();
  std::vector<double> px(n), py(n), angle(n), depth(n);
  // One forward pass is enough, because a parent's position, angle and depth are already worked
  // out when its child is reached.
  for (size_t i = 0; i < n; ++i) {
    const Part& p = r.parts[i];
    double bx = x, by = y, theta = 0, base = 0;
    if (p.parent >= 0) {
      bx = px[size_t(p.parent)], by = py[size_t(p.parent)], theta = angle[size_t(p.parent)];
      // A child's depth builds on its parent's, except under part 0, whose depth is not passed on.
      // With orders 1 and 3 for a parent numbered 1 or higher and its child, under no other depth,
      // they get -1 and -4.
      if (p.parent > 0) base = depth[size_t(p.parent)];
    }
    const double ox = (p.atX + std::round(key.dx[i])) * p.rate * r.scale, oy = (p.atY + std::round(key.dy[i])) * p.rate * r.scale;
    const double t = theta * M_PI / 180;
    // The offset is turned by the parent's angle with y pointing down, so positive angles turn
    // counterclockwise on the sheet. An offset of 10 to the right under a parent at 90 degrees
    // lands 10 above the pivot.
    px[i] = bx + ox * std::cos(t) + oy * std::sin(t);
    py[i] = by - ox * std::sin(t) + oy * std::cos(t);
    angle[i] = std::round(key.angle[i]) + theta;
    depth[i] = base - std::round(p.order);
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // The greatest depth is painted first and the smallest ends up in front. The stable sort keeps
  // parts of equal depth in list order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
  for (size_t i : order) {
    const Part& p = r.parts[i];
    cairo_save(cr);
    cairo_translate(cr, px[i], py[i]);
    // Cairo's positive angles run from the x axis toward the downward y axis, the opposite sense
    // to the angles here, hence the minus sign.
    cairo_rotate(cr, -angle[i] * M_PI / 180);
    cairo_scale(cr, r.scale, r.scale);
    // Shifting the picture back by its origin puts that pixel on the pivot, so turning and scaling
    // both happen around it.
    cairo_set_source_surface(cr, pictures[i]->Surface(), -p.picture.originX, -p.picture.originY);
    cairo_paint(cr);
    cairo_restore(cr);
  }
}

// Draws a contact sheet with one cell per key, the motions of all rigs running on without a break.
// The pictures must be in the same order as the rigs and their parts.
bool WriteSheet(const std::vector<Rig>& rigs, const std::vector<std::vector<std::unique_ptr<Canvas>>>& pictures,
                const std::string& path) {
  const int cellW = 92, cellH = 112, columns = 16;
  int cells = 0;
  for (const Rig& r : rigs)
    for (const Motion& m : r.motions) cells += int(m.keys.size());
  // Rounds up so that a last, partly filled row still gets its space: 17 cells need (17 + 15) / 16
  // = 2 rows.
  const int rows = (cells + columns - 1) / columns;
  Canvas sheet(columns * cellW, rows * cellH);
  cairo_t* cr = sheet.cr();
  sheet.Source({0.12, 0.13, 0.18, 1});
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 9);
  int at = 0;
  for (size_t ri = 0; ri < rigs.size(); ++ri)
    for (const Motion& m : rigs[ri].motions)
      for (size_t k = 0; k < m.keys.size(); ++k, ++at) {
        // Integer division and remainder turn the running cell number into a row and a column;
        // cell 17 is column 1 of row 1, at x 92, y 112.
        const double x = (at % columns) * cellW, y = (at / columns) * cellH;
        cairo_rectangle(cr, x + 2, y + 2, cellW - 4, cellH - 4);
        sheet.Source(k % 2 ? Colour{0.17, 0.18, 0.24, 1} : Colour{0.2, 0.21, 0.28, 1});
        cairo_fill(cr);
        cairo_rectangle(cr, x + 6, y + 84, cellW - 12, 1);
        sheet.Source({0.4, 0.42, 0.5, 1});
        cairo_fill(cr);
        // The rig's origin goes to the middle of the cell's width, 52 pixels down, which is 32
        // above the thin line drawn at 84.
        DrawPose(cr, rigs[ri], m.keys[k], pictures[ri], x + cellW / 2.0, y + 52);
        const std::string caption = m.name + " " + std::to_string(k);
        cairo_move_to(cr, x + 5, y + cellH - 8);
        sheet.Source({0.85, 0.87, 0.95, 1});
        cairo_show_text(cr, caption.c_str());
      }
  return sheet.WritePng(path);
}

}  // namespace

// Reads all rigs before writing anything, so a mistake in the description leaves no output. A
// failure while painting or writing stops there, and files of the rigs done before it stay on
// disk.
bool MakeRigs(const std::string& in, const std::string& out, const std::string& sheetPath,
              std::vector<std::string>* written, std::string* error) {
  json_object* root = json_object_from_file((in + "/rigs.json").c_str());
  if (!root) return *error = in + "/rigs.json: cannot be read as JSON", false;
  std::vector<Rig> rigs;
  json_object* list = Get(root, "rigs");
  bool ok = true;
  for (size_t i = 0; ok && i < Len(list); ++i) {
    Rig r;
    ok = ReadRig(At(list, i), &r, error);
    if (ok) rigs.push_back(std::move(r));
  }
  // Releases the whole JSON tree, before the result is tested so that both outcomes free it. The
  // rigs hold their own strings and numbers by then.
  json_object_put(root);
  if (!ok) return false;
  // One list of canvases per rig, in part order. They are kept after the rig is written because
  // the sheet draws from the same pictures.
  std::vector<std::vector<std::unique_ptr<Canvas>>> pictures(rigs.size());
  for (size_t ri = 0; ri < rigs.size(); ++ri) {
    for (const Part& p : rigs[ri].parts) {
      auto canvas = std::make_unique<Canvas>(p.picture.width, p.picture.height);
      if (!RigPart_Paint(p.picture, canvas.get(), error)) return *error = rigs[ri].name + ", " + p.name + ": " + *error, false;
      pictures[ri].push_back(std::move(canvas));
    }
    if (!WriteRig(rigs[ri], pictures[ri], out, written, error)) return false;
  }
  // An empty sheet path means no sheet is wanted, and the run succeeds without one.
  if (!sheetPath.empty() && !WriteSheet(rigs, pictures, sheetPath)) return *error = "cannot write " + sheetPath, false;
  return true;
}

}  // namespace content
