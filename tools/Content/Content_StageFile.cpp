// The stage generator: a readable list of shapes (walls, ground, floating
// ledges, stairs of small steps, pass-through platforms, grass) and
// background layers becomes collision blocks and drawn tiles, written as a
// stage file with its sprite lists and scrambled pictures.
#include "Content/Content_StageFile.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "Content/Content_Json.h"
#include "Files/Files_Format.h"

namespace content {

using namespace json;

namespace {

// The typed-integer codec of the game's binary files: big-endian, with the
// biases of the signed widths.
struct Bytes {
  std::vector<uint8_t> b;
  // The highest byte goes first, so U16(300) writes 1 and 44. Fractions are cut off, not rounded,
  // and bits beyond the width are lost without an error, so callers must round and keep to the
  // range. The bias lifts negative values to zero or above before they are stored.
  void Put(double v, int width, double bias) {
    const uint64_t t = uint64_t(int64_t(v + bias));
    for (int i = width - 1; i >= 0; --i) b.push_back(uint8_t((t >> (8 * i)) & 255));
  }
  void U8(double v) { Put(v, 1, 0); }
  void U16(double v) { Put(v, 2, 0); }
  void B16(double v) { Put(v, 2, double(files::kBias4)); }
  void B32(double v) { Put(v, 4, double(files::kBias5)); }
};

// Blocks and tiles share this form; PutElement writes code as the record's first byte. The scales
// are in hundredths, so 100 is natural size.
struct Element {
  int code;  // 0 block, 1 tile
  int index;
  int x, y, layer;
  double xs100, ys100;
  std::vector<double> props;  // as stored
};

// The 35 stored tile properties of a still tile: no drift, no wind.
std::vector<double> StillTile() {
  std::vector<double> p(35, 0);
  p[2] = 1, p[3] = 1;        // RepeatH, RepeatV
  p[4] = 100, p[5] = 100;    // ScrollX, ScrollY
  p[6] = 1000, p[7] = 1000;  // image_speed, SlowRate
  // Four groups of four values, from index 8 to 23, one per corner. The first of each group stays
  // 0 here; Grass sets it for the top corners to make them sway.
  for (int j = 0; j < 4; ++j) p[8 + 4 * j + 1] = 500, p[8 + 4 * j + 2] = 100, p[8 + 4 * j + 3] = 500;
  // A fifth group with the same three values starts at 24, whose first entry is the turn.
  p[25] = 500, p[26] = 100, p[27] = 500;
  p[30] = -1;  // no parent
  return p;
}

// Gathers the elements in memory while shapes are read. tileIndex must be filled beforehand,
// because Cover and Grass look pictures up with at(), which throws for an unlisted name.
struct Builder {
  std::map<std::string, int> tileIndex;
  int layerGround = 20, layerFill = 21, layerPlatform = 15, layerGrass = -5;
  std::vector<Element> blocks, tiles;

  // Uses the first entry of the mask list, scaled from a base of 32 pixels: a block 64 wide and 16
  // high gets 200 and 50. The single property is 1 for a platform that can be passed through.
  void Block(int x, int y, int w, int h, bool through) {
    blocks.push_back({0, 0, x, y, 0, w * 100.0 / 32, h * 100.0 / 32, {through ? 1.0 : 0.0}});
  }
  // Tiles of a picture of size pw x ph covering the box, each scaled up to
  // whole hundredths so that neighbours overlap instead of leaving seams.
  void Cover(const std::string& pic, int pw, int ph, int x, int y, int w, int h, int layer) {
    // Callers rely on this: a thin ground or step can ask for rock of zero or negative height and
    // simply gets none.
    if (w <= 0 || h <= 0) return;
    const int cols = std::max(1, int(std::ceil(double(w) / pw))), rows = std::max(1, int(std::ceil(double(h) / ph)));
    // For a box 300 wide and a picture of 256, two columns of 150 pixels need 58.6 hundredths;
    // rounding up to 59 makes each about 151 wide, an overlap of one pixel.
    const double xs = std::ceil(double(w) / cols * 100 / pw), ys = std::ceil(double(h) / rows * 100 / ph);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        tiles.push_back({1, tileIndex.at(pic), x + c * w / cols, y + r * h / rows, layer, xs, ys, StillTile()});
  }
  // Rock over a box: the narrow strips where the box is thin, so that the
  // stones keep their shape.
  void Rock(int x, int y, int w, int h, int layer) {
    // Width is tested first, so a box thin both ways takes the upright strip.
    if (w <= 32) Cover("rockv", 32, 256, x, y, w, h, layer);
    else if (h <= 32) Cover("rockh", 256, 32, x, y, w, h, layer);
    else Cover("rock", 256, 256, x, y, w, h, layer);
  }
  // Ground: a turf strip along the top over rock down to the base.
  void Ground(int x, int y, int w, int base, int bottom) {
    Block(x, y, w, base - y, false);
    // The turf is drawn 6 pixels above the collision top, so the feet sink slightly into the
    // grass. It reaches down to y + 58, and the rock from y + 48 is overlapped by 10 pixels to
    // hide the join.
    Cover("ground", 256, 64, x, y - 6, w, 64, layerGround);
    // The drawn rock may go deeper than the block: bottom affects the picture alone, base both.
    Rock(x, y + 48, w, std::max(bottom, base) - y - 48, layerFill);
  }
  void Grass(int x, int y) {
    std::vector<double> p = StillTile();
    p[6] = 0;                                   // one frame, no animation
    // Corners 0 and 1 are the top ones; the other two keep 0, so the foot of the grass stays put.
    for (int j = 0; j < 2; ++j) p[8 + 4 * j] = 600;  // the top corners sway
    p[8 + 1] = p[8 + 5] = 80;                   // a soft spring
    p[24] = 150;                                // and a little turn
    p[28] = 1, p[29] = 1;                       // global and local wind
    tiles.push_back({1, tileIndex.at("grass"), x, y, layerGrass, 60, 60, p});
  }
};

// Turns one shape into blocks and tiles in the builder. On failure it sets *error and returns
// false, both in one return through the comma operator. Only x, y and w are checked against the
// grid of 8; the other sizes are used as given.
bool ReadShape(json_object* s, int stageHeight, Builder* b, std::string* error) {
  const std::string kind = Str(s, "kind");
  const int x = int(Num(s, "x", 0)), y = int(Num(s, "y", 0)), w = int(Num(s, "w", 0));
  if (x < 0 || y < 0 || x % 8 || y % 8 || w % 8) return *error = "stage shape " + kind + ": x, y and w are whole eighths from 0", false;
  if (kind == "wall") {
    const int h = int(Num(s, "h", 0));
    b->Block(x, y, w, h, false);
    b->Rock(x, y, w, h, b->layerFill);
  } else if (kind == "ground") {
    const int base = int(Num(s, "base", y + 64));
    // A base deeper than y + 64 draws rock down to the bottom of the stage, while collision still
    // ends at the base. With y 400, base 480 gives a block 80 high and rock to the stage's bottom;
    // base 464 stops both at 464.
    b->Ground(x, y, w, base, base > y + 64 ? stageHeight : base);
  } else if (kind == "steps") {
    const int count = int(Num(s, "count", 1)), sw = int(Num(s, "step", 32)), rise = int(Num(s, "rise", 16));
    const int base = int(Num(s, "base", -1)), thick = int(Num(s, "thickness", 48));
    for (int i = 0; i < count; ++i) {
      // A positive rise leads down to the right, a negative one up. With a base, each column
      // reaches that same depth: from y 100 with rise 16, the third step is at 132 and, for base
      // 300, is 168 high. Without one, each step hangs with its own thickness.
      const int sx = x + i * sw, sy = y + i * rise, h = base > 0 ? base - sy : thick;
      b->Block(sx, sy, sw, h, false);
      // The step picture starts 4 pixels above the surface and covers at most the top 48 of the
      // block. For taller steps the rock below begins at 44, so the two overlap by 4.
      b->Cover("step", 64, 48, sx, sy - 4, sw, std::min(h, 48) + 4, b->layerGround);
      if (h > 48) b->Rock(sx, sy + 44, sw, (base > 0 ? stageHeight : sy + h) - sy - 44, b->layerFill);
    }
  } else if (kind == "platform") {
    // The collision is 16 high although the planks are drawn 24 high from 2 pixels above it, so
    // the lower part of the picture is only for show.
    b->Block(x, y, w, 16, true);
    b->Cover("wood", 128, 24, x, y - 2, w, 24, b->layerPlatform);
  } else if (kind == "grass") {
    const int count = int(Num(s, "count", 1)), spacing = int(Num(s, "spacing", 64));
    for (int i = 0; i < count; ++i) b->Grass(x + i * spacing, y);
  } else {
    return *error = "stage shape of unknown kind \"" + kind + "\"", false;
  }
  return true;
}

// The order and widths of these fields are the file format, so any change here must match the
// reader. The number of properties is stored in one byte ahead of them, which lets blocks carry 1
// and tiles 35.
void PutElement(Bytes& f, const Element& e) {
  f.U8(e.code);
  f.U16(e.index);
  f.U16(e.x);
  f.U16(e.y);
  f.B16(e.layer);
  f.B32(0);
  f.B32(e.xs100);
  f.B32(e.ys100);
  f.U8(double(e.props.size()));
  for (double p : e.props) f.B16(p);
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(f);
}

// Paints a picture and writes it scrambled as folder/name.spr.
bool WritePicture(const Picture& p, const PaintContext& ctx, const std::string& path, std::string* error) {
  // The frames lie side by side in one strip: frame 2 of a picture 64 wide starts at x 128.
  Canvas canvas(p.width * p.frames, p.height);
  for (int f = 0; f < p.frames; ++f) {
    // Each frame gets its own canvas, so a painter that draws past the edge can't spill into the
    // next frame.
    Canvas frame(p.width, p.height);
    if (!Picture_Paint(p, f, ctx, &frame, error)) return false;
    cairo_set_source_surface(canvas.cr(), frame.Surface(), f * p.width, 0);
    cairo_paint(canvas.cr());
  }
  // The PNG takes a detour through a temporary file because its bytes are needed in memory for
  // scrambling; the plain copy is then removed.
  const std::string plain = path + ".png.tmp";
  if (!canvas.WritePng(plain)) return *error = "cannot write " + plain, false;
  std::ifstream in(plain, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::remove(plain.c_str());
  // XOR with the same key undoes itself, so applying it once more gives the PNG back.
  for (char& c : bytes) c = char(c ^ files::kScrambleKey);
  return WriteFile(path, bytes.data(), bytes.size()) || (*error = "cannot write " + path, false);
}

}  // namespace

bool Stage_Make(const std::string& in, const std::string& out, const PaintContext& ctx, std::vector<std::string>* written,
                std::string* error) {
  json_object* root = json_object_from_file((in + "/stage.json").c_str());
  // Without a readable stage.json there is no stage to make; that counts as success and adds
  // nothing to written.
  if (!root) return true;
  const std::string name = Str(root, "name");  // "Folder/Base"
  const size_t slash = name.find('/');
  if (name.empty() || slash == std::string::npos) return *error = "stage.json: needs a name Folder/Base", false;
  // The part before the slash names the directory, the part after it the files: Folder/Base leads
  // to data/Map/Folder/Base.dat.
  const std::string folder = name.substr(0, slash), rel = "data/Map/" + folder + "/";
  // The directory has to exist before the first picture is written into it.
  if (!MakeDirs(out + "/" + rel)) return *error = "cannot make " + out + "/" + rel, false;
  // Pictures.
  json_object* pics = Get(root, "pictures");
  for (size_t i = 0; i < Len(pics); ++i) {
    Picture p;
    if (!Picture_Read(At(pics, i), in, ctx, &p, error)) return false;
    const std::string file = rel + p.name + ".spr";
    if (!WritePicture(p, ctx, out + "/" + file, error)) return false;
    written->push_back(file);
  }
  // Sprite lists: a line per entry, the position the records name.
  Builder b;
  std::string mask, tile, back;
  json_object* masks = Get(root, "masks");
  for (size_t i = 0; i < Len(masks); ++i)
    mask += "0,0," + folder + "/" + Str(At(masks, i), "picture") + ".spr\r\n";
  json_object* tileList = Get(root, "tiles");
  for (size_t i = 0; i < Len(tileList); ++i) {
    json_object* t = At(tileList, i);
    json_object* origin = Get(t, "origin");
    const std::string pic = Str(t, "picture");
    // Tile records store this position instead of a name, so it must equal the line's place in the
    // list written below. If a picture is listed twice, the later line wins.
    b.tileIndex[pic] = int(i);
    tile += std::to_string(int(Num(t, "frames", 1))) + "," + std::to_string(origin ? json_object_get_int(At(origin, 0)) : 0) +
            "," + std::to_string(origin ? json_object_get_int(At(origin, 1)) : 0) + "," + folder + "/" + pic + ".spr\r\n";
  }
  json_object* backs = Get(root, "backs");
  std::map<std::string, int> backIndex;
  for (size_t i = 0; i < Len(backs); ++i) {
    backIndex[json_object_get_string(At(backs, i))] = int(i);
    back += folder + "/" + json_object_get_string(At(backs, i)) + ".spr\r\n";
  }
  const std::string base = name.substr(slash + 1);
  // All three lists are written even when empty.
  for (const auto& [ending, text] : {std::pair<std::string, std::string>{"_mask.sprlist", mask}, {"_tile.sprlist", tile},
                                     {"_back.sprlist", back}}) {
    if (!WriteFile(out + "/" + rel + base + ending, text.data(), text.size())) return *error = "cannot write a list", false;
    written->push_back(rel + base + ending);
  }
  // Elements.
  json_object* size = Get(root, "size");
  const int width = json_object_get_int(At(size, 0)), height = json_object_get_int(At(size, 1));
  json_object* layers = Get(root, "layers");
  b.layerGround = int(Num(layers, "ground", 20));
  b.layerFill = int(Num(layers, "fill", 21));
  b.layerPlatform = int(Num(layers, "platform", 15));
  b.layerGrass = int(Num(layers, "grass", -5));
  json_object* shapes = Get(root, "shapes");
  // The pictures are looked up deep inside ReadShape, so a name missing from tileIndex surfaces
  // here as an exception and becomes an ordinary error.
  try {
    for (size_t i = 0; i < Len(shapes); ++i)
      if (!ReadShape(At(shapes, i), height, &b, error)) return false;
  } catch (const std::out_of_range&) {
    return *error = "stage.json: a shape uses a picture that the tile list lacks", false;
  }
  // The stage file, in the order the game's writer keeps.
  Bytes f;
  f.U16(8);
  // From here each record opens with a code byte: 100 size, 102 scroll limits, 103 wind, 101
  // start, then 0 blocks, 1 tiles and 2 backgrounds.
  f.U8(100), f.U16(width), f.U16(height);
  json_object* limits = Get(root, "scrollLimits");
  f.U8(102);
  // Limits are stored plus one because the field has no sign: -1 becomes 0 and 640 becomes 641. A
  // list without exactly four entries counts as four times -1.
  for (size_t i = 0; i < 4; ++i) f.U16((Len(limits) == 4 ? json_object_get_int(At(limits, i)) : -1) + 1);
  json_object* wind = Get(root, "wind");
  // Wind is kept in thousandths, 0.25 as 250. Rounding matters because Put cuts fractions off, and
  // a product just below a whole number would lose one.
  f.U8(103), f.U8(0), f.B16(std::nearbyint(json_object_get_double(At(wind, 0)) * 1000)),
      f.B16(std::nearbyint(json_object_get_double(At(wind, 1)) * 1000));
  json_object* start = Get(root, "start");
  f.U8(101), f.U16(json_object_get_int(At(start, 0))), f.U16(json_object_get_int(At(start, 1)));
  for (const Element& e : b.blocks) PutElement(f, e);
  for (const Element& e : b.tiles) PutElement(f, e);
  json_object* bgs = Get(root, "backgrounds");
  // Backgrounds come out in order of their number, whatever their order in the JSON; those sharing
  // a number keep their listed order, and numbers outside 0 to 7 are left out.
  for (int n = 0; n < 8; ++n)
    for (size_t i = 0; i < Len(bgs); ++i) {
      json_object* g = At(bgs, i);
      if (int(Num(g, "number", -1)) != n) continue;
      json_object* scroll = Get(g, "scroll");
      f.U8(2), f.U8(backIndex.at(Str(g, "picture"))), f.U8(n), f.U8(1), f.U8(0);
      f.B32(Num(g, "x", 0)), f.B32(Num(g, "y", 0));
      f.U8(Num(g, "htiled", 1)), f.U8(Num(g, "vtiled", 0));
      f.B16(100), f.B16(100), f.B16(0), f.B16(0);
      // Scroll factors are stored in hundredths, so 0.5 becomes 50.
      f.U16(std::nearbyint(json_object_get_double(At(scroll, 0)) * 100)),
          f.U16(std::nearbyint(json_object_get_double(At(scroll, 1)) * 100));
    }
  // 255 closes the list of records.
  f.U8(255);
  // The JSON tree can go now, since the strings used below are copies of their own.
  json_object_put(root);
  const std::string file = rel + base + ".dat";
  if (!WriteFile(out + "/" + file, f.b.data(), f.b.size())) return *error = "cannot write " + file, false;
  written->push_back(file);
  std::printf("vx_content: stage %s, %zu blocks, %zu tiles, %zu bytes\n", name.c_str(), b.blocks.size(), b.tiles.size(),
              f.b.size());
  return true;
}

}  // namespace content
