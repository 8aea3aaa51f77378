/*
 * Turns a textual music description into a flat list of timed voices. Music_Read first loads
 * instruments and patterns by name, then joins each track's patterns into one list of steps and
 * walks it, placing a copy of the instrument for each note. Note_Frequency supplies the pitches
 * and Voice_Read the instruments. Tracks start together at time 0, and the longest one sets the
 * length of the piece.
 */
#include "Content/Content_Music.h"

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "Content/Content_Json.h"

namespace content {

using namespace json;

namespace {

// A bar mark is dropped only when blanks surround it; "A3|" would stay one token and later fail as
// a note.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string t; s >> t;)
    if (t != "|") out.push_back(t);
  return out;
}
}  // namespace

// Counts semitones from C and converts with A4 as 440 Hz. "A4" gives 12 * 5 + 9 = 69, hence 440;
// "Cb4" gives 59, the same as "B3".
double Note_Frequency(const std::string& name) {
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semi = kSemis[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#') semi++, at++;
  else if (name[at] == 'b') semi--, at++;
  // Exactly one octave digit from 0 to 8 must end the name, so "A#" and "A10" return 0.
  if (at >= name.size() || name[at] < '0' || name[at] > '8' || at + 1 != name.size()) return 0;
  const int octave = name[at] - '0';
  const int midi = 12 * (octave + 1) + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Patterns are steps separated by blanks ("|" marks bars for the reader):
// a note ("A3", chords as "A3+C4+E4") starts a note that lasts through the
// "." steps after it; "x" strikes a drum at its own pitch; "-" is silence.
bool Music_Read(json_object* root, Music* out, std::string* error) {
  const double tempo = Num(root, "tempo", 120), stepsPerBeat = Num(root, "stepsPerBeat", 4);
  // Seconds per step: with the defaults, 60 / 120 / 4 = 0.125.
  const double step = 60.0 / tempo / stepsPerBeat;
  const int blockSteps = int(Num(root, "blockBars", 4) * Num(root, "beatsPerBar", 4) * stepsPerBeat);
  out->quality = Num(root, "quality", 0.4);
  std::map<std::string, Voice> instruments;
  json_object* inst = Get(root, "instruments");
  if (inst) {
    json_object_object_foreach(inst, name, desc) {
      Voice v;
      if (!Voice_Read(desc, Voice(), &v, error)) return *error = std::string("instrument ") + name + ": " + *error, false;
      instruments[name] = v;
    }
  }
  std::map<std::string, std::vector<std::string>> patterns;
  json_object* pats = Get(root, "patterns");
  if (pats) {
    json_object_object_foreach(pats, name, text) patterns[name] = Tokens(json_object_get_string(text));
  }
  double end = 0;
  json_object* tracks = Get(root, "tracks");
  for (size_t t = 0; t < Len(tracks); t++) {
    json_object* track = At(tracks, t);
    const std::string iname = Str(track, "instrument");
    auto it = instruments.find(iname);
    if (it == instruments.end()) return *error = "a track plays the unknown instrument " + iname, false;
    const Voice& instrument = it->second;
    const double release = Num(track, "release", 0.08);
    std::vector<std::string> steps;
    json_object* seq = Get(track, "sequence");
    for (size_t k = 0; k < Len(seq); k++) {
      const std::string name = json_object_get_string(At(seq, k));
      if (name == "-") {
        // A "-" in the sequence rests for a whole block, 64 steps with the defaults, whatever
        // length the patterns have.
        steps.insert(steps.end(), size_t(blockSteps), "-");
        continue;
      }
      auto p = patterns.find(name);
      if (p == patterns.end()) return *error = "a track names the unknown pattern " + name, false;
      // Because the patterns are joined before they are read, a "." at the start of one prolongs
      // the last note of the one before.
      steps.insert(steps.end(), p->second.begin(), p->second.end());
    }
    for (size_t s = 0; s < steps.size(); s++) {
      const std::string& tok = steps[s];
      if (tok == "-" || tok == ".") continue;
      // Counts the note's own step too: "A3 . ." holds 3 steps, 0.375 seconds at 0.125 each, plus
      // the release.
      size_t hold = 1;
      while (s + hold < steps.size() && steps[s + hold] == ".") hold++;
      std::vector<double> freqs;
      if (tok == "x") {
        freqs.push_back(instrument.freq);
      } else {
        std::string rest = tok;
        // Cuts off one note per pass: "A3+C4" gives "A3", then "C4", then an empty rest that ends
        // the loop.
        for (size_t plus; !rest.empty(); rest = plus == std::string::npos ? "" : rest.substr(plus + 1)) {
          plus = rest.find('+');
          const double f = Note_Frequency(rest.substr(0, plus));
          if (f <= 0) return *error = "the pattern step " + tok + " is no note", false;
          freqs.push_back(f);
        }
      }
      for (double f : freqs) {
        Voice v = instrument;
        v.start = double(s) * step;
        if (tok != "x") {
          // Keeps a glide's interval at the new pitch: an instrument falling from 100 to 50 makes
          // a 440 note fall to 220. The ratio must be taken before freq is replaced.
          const double ratio = v.freqEnd > 0 ? v.freqEnd / v.freq : 1;
          v.freq = f;
          v.freqEnd = v.freqEnd > 0 ? f * ratio : 0;
          v.length = double(hold) * step + release;
        }
        out->voices.push_back(v);
      }
    }
    // The release of a final note is not counted, so it may reach past the end.
    end = std::max(end, double(steps.size()) * step);
  }
  out->seconds = end;
  return end > 0 ? true : (*error = "the music has no steps", false);
}

}  // namespace content
