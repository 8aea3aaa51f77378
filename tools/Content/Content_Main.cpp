// vx_content: makes the game's pictures, sounds and music from the readable
// descriptions in game/content/.
//   vx_content CONTENT_DIR OUT_DIR [--sheet SHEET.png] [--rig-sheet SHEET.png] [--stamp FILE]
// Writes OUT_DIR/pictures/<name>[_<frame>].png, OUT_DIR/sounds/<name>.wav,
// the music at OUT_DIR/<music file> and the rigs under OUT_DIR/data/Doll/.
// The same inputs give the same bytes.
#include <json-c/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Content/Content_Json.h"
#include "Content/Content_Music.h"
#include "Content/Content_Pictures.h"
#include "Content/Content_Rigs.h"
#include "Content/Content_Sound.h"
#include "Content/Content_StageFile.h"

namespace content {

using namespace json;

namespace {

// On success the caller owns *out and releases it with json_object_put; on failure *out is null
// and *error is set.
bool ReadJson(const std::string& path, json_object** out, std::string* error) {
  *out = json_object_from_file(path.c_str());
  if (!*out) *error = path + ": cannot be read as JSON";
  return *out != nullptr;
}

// Palette names are tried first, then "#" notation, so pictures can mix both. The comma in the
// return assigns the colour and then yields true.
bool ColourOf(json_object* v, const std::map<std::string, Colour>& palette, Colour* out) {
  std::string s = json_object_get_string(v);
  auto it = palette.find(s);
  if (it != palette.end()) return *out = it->second, true;
  return Colour_Parse(s, out);
}

// The contact sheet: every frame of every picture on a dark checker ground,
// in rows, large pictures shrunk to fit a cell.
bool WriteSheet(const std::vector<std::pair<std::string, std::vector<std::unique_ptr<Canvas>>>>& all,
                const PaintContext& ctx, const std::string& path) {
  const int cell = 160, label = 18, columns = 8;
  int cells = 0;
  // The limit of 6 frames per picture must match the drawing loop below, or the sheet gets too few
  // or too many rows.
  for (const auto& [name, frames] : all) cells += int(std::min<size_t>(frames.size(), 6));
  // Rounds up, so a part-filled row gets its space: 17 cells in 8 columns give 3 rows.
  const int rows = (cells + columns - 1) / columns;
  Canvas sheet(columns * cell, rows * (cell + label) + 8);
  cairo_t* cr = sheet.cr();
  sheet.Source({0.12, 0.13, 0.18, 1});
  cairo_paint(cr);
  cairo_font_face_t* face = ctx.fonts->Face(ctx.sansFont);
  if (face) cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 11);
  int at = 0;
  for (const auto& [name, frames] : all) {
    // The cell index runs on across pictures, so a new picture continues in the row where the last
    // one ended.
    for (size_t f = 0; f < frames.size() && f < 6; f++, at++) {
      const int x = (at % columns) * cell, y = (at / columns) * (cell + label) + 4;
      for (int cy = 0; cy < cell - 8; cy += 8)
        for (int cx = 0; cx < cell - 8; cx += 8) {
          cairo_rectangle(cr, x + 4 + cx, y + cy, 8, 8);
          sheet.Source(((cx + cy) / 8) % 2 ? Colour{0.22, 0.23, 0.3, 1} : Colour{0.17, 0.18, 0.24, 1});
          cairo_fill(cr);
        }
      // The limit on scale leaves a margin inside the cell: a 16 by 16 picture is drawn at 3 times
      // its size, one 512 wide at 148 / 512, about 0.29.
      const Canvas& pic = *frames[f];
      // Small pictures are shown larger (at most three times), large ones shrunk.
      const double scale = std::min(3.0, double(cell - 12) / std::max(pic.Width(), pic.Height()));
      cairo_save(cr);
      cairo_translate(cr, x + 4 + (cell - 8 - pic.Width() * scale) / 2, y + (cell - 8 - pic.Height() * scale) / 2);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, pic.Surface(), 0, 0);
      // The filter belongs to the source pattern, so it is set after the surface has become the
      // source. Nearest keeps enlarged pixels sharp.
      if (scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
      std::string caption = frames.size() > 1 ? name + " " + std::to_string(f) : name;
      // The ground ends 152 below y and the next row starts 178 below it, so a baseline at 166
      // falls in the strip between them.
      cairo_move_to(cr, x + 6, y + cell + 6);
      sheet.Source({0.85, 0.87, 0.95, 1});
      cairo_show_text(cr, caption.c_str());
    }
  }
  return sheet.WritePng(path);
}

}  // namespace

// Reads name, painter, size and frames first, then sorts the remaining keys by name and type into
// lines, numbers, colours and text. Lines are appended, so p should be a fresh Picture. Palette
// names are looked up in ctx, whose palette must be filled before the call.
bool Picture_Read(json_object* d, const std::string& in, const PaintContext& ctx, Picture* p, std::string* error) {
  p->name = Str(d, "name");
  p->painter = Str(d, "painter");
  json_object* size = Get(d, "size");
  if (Len(size) != 2) return *error = p->name + ": needs a size [width, height]", false;
  p->width = json_object_get_int(At(size, 0)), p->height = json_object_get_int(At(size, 1));
  p->frames = int(Num(d, "frames", 1));
  // Checked before a canvas or frame loop uses the values; the limits are 4096 pixels a side and
  // 256 frames.
  if (p->width <= 0 || p->height <= 0 || p->width > 4096 || p->height > 4096 || p->frames < 1 || p->frames > 256)
    return *error = p->name + ": size or frame count out of range", false;
  json_object_object_foreach(d, key, value) {
    std::string k = key;
    if (k == "name" || k == "painter" || k == "size" || k == "frames") continue;
    if (k == "lines") {
      for (size_t l = 0; l < Len(value); l++) p->lines.push_back(json_object_get_string(At(value, l)));
    } else if (k == "linesFile") {
      // The path is taken relative to the content folder, not to the working directory.
      std::ifstream f(in + "/" + json_object_get_string(value));
      if (!f) return *error = p->name + ": cannot read " + json_object_get_string(value), false;
      for (std::string line; std::getline(f, line);) p->lines.push_back(line);
    } else if (json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int)) {
      // Numbers of either JSON type land here as double, under their own key, for the painters to
      // look up by name.
      p->number[k] = json_object_get_double(value);
    } else if (k == "colours") {
      json_object_object_foreach(value, role, cv) {
        Colour c;
        if (!ColourOf(cv, ctx.palette, &c)) return *error = p->name + ": bad colour for " + role, false;
        p->colour[role] = c;
      }
    } else {
      // Other types are kept as their JSON text, so true becomes "true".
      p->text[k] = json_object_get_string(value);
    }
  }
  return true;
}

namespace {

// Besides writing the pictures, this fills *ctxOut with the fonts and the palette, which main then
// hands to Stage_Make. The order of written follows the description, frame by frame.
bool MakePictures(const std::string& in, const std::string& out, const std::string& sheetPath, Fonts* fonts,
                  PaintContext* ctxOut, std::vector<std::string>* written, std::string* error) {
  json_object* root;
  if (!ReadJson(in + "/pictures.json", &root, error)) return false;
  PaintContext& ctx = *ctxOut;
  ctx = PaintContext{fonts, {}, "", "", "", ""};
  json_object* fontsDesc = Get(root, "fonts");
  ctx.sansFont = Str(fontsDesc, "sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ctx.sansBoldFont = Str(fontsDesc, "sansBold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ctx.serifBoldFont = Str(fontsDesc, "serifBold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
  ctx.cjkFont = Str(fontsDesc, "cjk", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
  // The palette has to be complete before the first Picture_Read, which resolves colour names
  // through it. Its own entries go straight to Colour_Parse, so one palette name cannot refer to
  // another.
  if (json_object* pal = Get(root, "palette")) {
    json_object_object_foreach(pal, key, value) {
      Colour c;
      if (!Colour_Parse(json_object_get_string(value), &c)) return *error = "palette: bad colour " + std::string(key), false;
      ctx.palette[key] = c;
    }
  }
  // A failure here skips the picture loop and is reported by the last return.
  bool ok = MakeDirs(out + "/pictures");
  std::vector<std::pair<std::string, std::vector<std::unique_ptr<Canvas>>>> all;
  json_object* list = Get(root, "pictures");
  for (size_t i = 0; ok && i < Len(list); i++) {
    json_object* d = At(list, i);
    Picture p;
    if (!Picture_Read(d, in, ctx, &p, error)) return false;
    all.emplace_back(p.name, std::vector<std::unique_ptr<Canvas>>());
    for (int f = 0; f < p.frames; f++) {
      auto canvas = std::make_unique<Canvas>(p.width, p.height);
      if (!Picture_Paint(p, f, ctx, canvas.get(), error)) return false;
      // The frame number appears only with several frames: a picture "puff" gives puff.png with
      // one frame, puff_0.png and puff_1.png with two.
      std::string file = "pictures/" + p.name + (p.frames > 1 ? "_" + std::to_string(f) : "") + ".png";
      if (!canvas->WritePng(out + "/" + file)) return *error = "cannot write " + out + "/" + file, false;
      written->push_back(file);
      // The canvases stay in memory until the function returns, because the contact sheet is drawn
      // from them after all files are written.
      all.back().second.push_back(std::move(canvas));
    }
  }
  json_object_put(root);
  if (!sheetPath.empty() && !WriteSheet(all, ctx, sheetPath)) return *error = "cannot write " + sheetPath, false;
  return ok || (*error = "cannot make " + out + "/pictures", false);
}

// An unknown name leaves *w as it was and returns false.
bool ParseWave(const std::string& s, Wave* w) {
  static const std::pair<const char*, Wave> kWaves[] = {
      {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
  for (const auto& [name, wave] : kWaves)
    if (s == name) return *w = wave, true;
  return false;
}

}  // namespace

// Copies base first and then overrides field by field, so a missing key, including "wave", keeps
// base's value.
bool Voice_Read(json_object* v, const Voice& base, Voice* out, std::string* error) {
  *out = base;
  if (json_object* w = Get(v, "wave"); w && !ParseWave(json_object_get_string(w), &out->wave))
    return *error = std::string("unknown wave ") + json_object_get_string(w), false;
  out->start = Num(v, "start", base.start);
  out->length = Num(v, "length", base.length);
  out->attack = Num(v, "attack", base.attack);
  out->freq = Num(v, "freq", base.freq);
  out->freqEnd = Num(v, "freqEnd", base.freqEnd);
  out->gain = Num(v, "gain", base.gain);
  out->cutoff = Num(v, "cutoff", base.cutoff);
  out->cutoffEnd = Num(v, "cutoffEnd", base.cutoffEnd);
  out->vibrato = Num(v, "vibrato", base.vibrato);
  out->vibratoRate = Num(v, "vibratoRate", base.vibratoRate);
  out->pan = Num(v, "pan", base.pan);
  // Tests the merged values, so base may supply either one. Music_Read divides by an instrument's
  // freq and relies on it being above 0.
  return out->length > 0 && out->freq > 0 ? true : (*error = "a voice needs a length and a frequency above 0", false);
}

namespace {

bool MakeSounds(const std::string& in, const std::string& out, std::vector<std::string>* written, std::string* error) {
  json_object* root;
  if (!ReadJson(in + "/sounds.json", &root, error)) return false;
  if (!MakeDirs(out + "/sounds")) return *error = "cannot make " + out + "/sounds", false;
  json_object* list = Get(root, "sounds");
  for (size_t i = 0; i < Len(list); i++) {
    json_object* d = At(list, i);
    Sound s;
    s.name = Str(d, "name");
    s.seconds = Num(d, "seconds", 0.5);
    s.gain = Num(d, "gain", 1);
    // The seed follows the position in the list, starting at 1, so inserting or moving a sound
    // changes the seeds of others.
    s.seed = uint64_t(i + 1);
    json_object* voices = Get(d, "voices");
    for (size_t k = 0; k < Len(voices); k++) {
      Voice v;
      // Puts the sound's name in front of the message Voice_Read has left in *error.
      if (!Voice_Read(At(voices, k), Voice(), &v, error)) return *error = s.name + ": " + *error, false;
      s.voices.push_back(v);
    }
    std::string file = "sounds/" + s.name + ".wav";
    if (s.seconds <= 0 || s.seconds > 10) return *error = s.name + ": length out of range", false;
    if (!Sound_WriteWav(s, out + "/" + file, error)) return false;
    written->push_back(file);
  }
  json_object_put(root);
  return true;
}

bool MakeMusic(const std::string& in, const std::string& out, bool shortMusic, std::vector<std::string>* written,
               std::string* error) {
  json_object* root;
  if (!ReadJson(in + "/music.json", &root, error)) return false;
  Music m;
  bool ok = Music_Read(root, &m, error);
  const std::string file = Str(root, "file", "data/Sound/Test.ogg");
  // Released before ok is tested, so both outcomes free it; file already holds its own copy of the
  // name.
  json_object_put(root);
  if (!ok) return false;
  if (shortMusic) {
    // A quick run for tests: the first four seconds only.
    m.seconds = std::min(m.seconds, 4.0);
    // Uses the shortened length. A voice starting at 3.9 seconds is kept even if it lasts past 4,
    // one starting at 4 is dropped.
    m.voices.erase(std::remove_if(m.voices.begin(), m.voices.end(), [&](const Voice& v) { return v.start >= m.seconds; }),
                   m.voices.end());
  }
  // The folder part may be several levels deep: "data/Sound/Test.ogg" needs "data/Sound". A name
  // without a slash goes directly into the output folder.
  size_t slash = file.find_last_of('/');
  if (slash != std::string::npos && !MakeDirs(out + "/" + file.substr(0, slash)))
    return *error = "cannot make the folder of " + file, false;
  if (!Music_WriteOgg(m, out + "/" + file, error)) return false;
  written->push_back(file);
  return true;
}

}  // namespace
}  // namespace content

// Takes the first two plain arguments as content and output folder, then runs the makers in turn.
// Returns 2 for a bad command line, 1 when a step fails and 0 on success.
int main(int argc, char** argv) {
  std::string in, out, sheet, stamp, rigSheet;
  bool shortMusic = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // An option given last, without its value, fails this test and ends up as an unknown argument.
    if ((a == "--sheet" || a == "--stamp" || a == "--rig-sheet") && i + 1 < argc) {
      (a == "--sheet" ? sheet : a == "--stamp" ? stamp : rigSheet) = argv[++i];
    } else if (a == "--short-music") {
      shortMusic = true;
    } else if (!a.empty() && a[0] != '-' && (in.empty() || out.empty())) {
      (in.empty() ? in : out) = a;
    } else {
      std::fprintf(stderr, "vx_content: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (in.empty() || out.empty()) {
    std::fprintf(stderr, "usage: vx_content CONTENT_DIR OUT_DIR [--sheet SHEET.png] [--rig-sheet SHEET.png] [--stamp FILE] "
                 "[--short-music]\n");
    return 2;
  }
  std::vector<std::string> written;
  std::string error;
  content::Fonts fonts;
  content::PaintContext ctx{&fonts, {}, "", "", "", ""};
  // The chain stops at the first failure. MakePictures must come before Stage_Make, since it fills
  // ctx. The music and rigs follow, each adding its file names to written.
  if (!content::MakeDirs(out) || !content::MakePictures(in, out, sheet, &fonts, &ctx, &written, &error) ||
      !content::Stage_Make(in, out, ctx, &written, &error) ||
      !content::MakeSounds(in, out, &written, &error) || !content::MakeMusic(in, out, shortMusic, &written, &error) ||
      !content::MakeRigs(in, out, rigSheet, &written, &error)) {
    // A failed MakeDirs(out) leaves error empty, hence the fallback text. The temporary string
    // lives until fprintf has returned.
    std::fprintf(stderr, "vx_content: %s\n", error.empty() ? ("cannot write into " + out).c_str() : error.c_str());
    return 1;
  }
  // Reached only after every step has succeeded, so a failed run leaves an earlier stamp
  // untouched.
  if (!stamp.empty()) {
    std::ofstream f(stamp, std::ios::trunc);
    for (const std::string& w : written) f << w << "\n";
    if (!f) return 1;
  }
  return 0;
}
