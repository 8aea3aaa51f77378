/*
 * Finds the script tests on disk, splits each into objects, instances, scripts and runs, and
 * compares console output with the expected lines. ScriptCase_Paths lists every test once per
 * execution path, and ScriptCase_Load then fills a ScriptCase for one of them. Once the case has
 * run, its expected lines and the captured output go to ScriptCase_Match. Problems come back as
 * text, through *error when loading and as the return value when matching.
 */
#include "Code_ScriptCase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps line ends as they are on disk. An empty file counts as read and gives an empty
// text.
bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream s;
  s << f.rdbuf();
  *text = s.str();
  return true;
}

// A final line end adds no extra line: "a" and "a\n" both give one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

}  // namespace

int ScriptCase::ObjectIndex(const std::string& name) const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string ScriptCase_Directory() { return std::string(VX_TEST_SOURCE_DIR) + "/Code/Scripts"; }

std::vector<std::string> ScriptCase_Names() {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(ScriptCase_Directory(), ec))
    if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the test order stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<ScriptPath> ScriptCase_Paths() {
  std::vector<ScriptPath> paths;
  for (const std::string& name : ScriptCase_Names()) {
    paths.push_back({name, false});
    paths.push_back({name, true});
  }
  return paths;
}

bool ScriptCase_Load(const std::string& name, ScriptCase* out, std::string* error, bool bytecode) {
  std::string script, expected;
  std::string base = ScriptCase_Directory() + "/" + name;
  if (!ReadFile(base + ".script", &script) ||
      !((bytecode && ReadFile(base + ".bytecode.expected", &expected)) || ReadFile(base + ".expected", &expected))) {
    *error = "cannot read " + base + ".script or .expected";
    return false;
  }
  *out = ScriptCase{};
  out->expected = Lines(expected);
  // Receives the ordinary lines. It points into vectors that move their elements as they grow, so
  // each accepted directive sets it again.
  std::string* body = nullptr;
  std::string ignored;  // lines after object and instance directives
  out->runs.emplace_back();
  body = &out->runs.back();
  bool leadingRun = true;
  for (const std::string& line : Lines(script)) {
    // Only "@@ " at the very start of a line marks a directive; anything else is kept as source.
    if (line.rfind("@@ ", 0) != 0) {
      *body += line + "\n";
      continue;
    }
    if (leadingRun) {
      // Directives from the start: no leading run unless it had code.
      if (out->runs.back().find_first_not_of(" \t\r\n") == std::string::npos) out->runs.pop_back();
      leadingRun = false;
    }
    std::vector<std::string> w = Words(line.substr(3));
    if (w.empty()) {
      *error = "empty directive in " + name;
      return false;
    }
    if (w[0] == "object" && (w.size() == 2 || w.size() == 3)) {
      out->objects.push_back({w[1], w.size() == 3 ? w[2] : ""});
      body = &ignored;
    } else if (w[0] == "instances" && w.size() == 3) {
      out->instances.push_back({w[1], std::stoi(w[2])});
      body = &ignored;
    } else if (w[0] == "script" && w.size() == 2) {
      out->scripts.push_back({w[1], ""});
      body = &out->scripts.back().second;
    } else if (w[0] == "run" && w.size() == 1) {
      out->runs.emplace_back();
      body = &out->runs.back();
    } else {
      *error = "unknown directive \"" + line + "\" in " + name;
      return false;
    }
  }
  return true;
}

// Walks both lists once and never goes back over output. With "a" and "~ b" expected, the output
// "a", "ERROR!!! :: x", "see b" passes: the header opens a report, and "see b" contains "b".
std::string ScriptCase_Match(const std::vector<std::string>& expected, const std::string& output) {
  std::vector<std::string> out = Lines(output);
  size_t cursor = 0;
  bool inError = false;
  for (const std::string& e : expected) {
    bool contains = e.rfind("~ ", 0) == 0;
    std::string want = contains ? e.substr(2) : e;
    bool matched = false;
    while (cursor < out.size()) {
      const std::string& line = out[cursor++];
      if (contains ? line.find(want) != std::string::npos : line == want) {
        matched = true;
        break;
      }
      if (line.rfind("ERROR!!! :: ", 0) == 0) {
        inError = true;
        continue;
      }
      if (inError) continue;  // a line of an error report
      return "unexpected output line " + std::to_string(cursor) + " \"" + line + "\" while looking for \"" + e + "\"";
    }
    if (!matched) return "missing \"" + e + "\"";
    // A "~" match may lie inside a report, so the report's remaining lines stay allowed; a plain
    // match ends it.
    if (!contains) inError = false;
  }
  // After the last match, blank lines and error reports may still follow.
  for (; cursor < out.size(); ++cursor) {
    if (out[cursor].rfind("ERROR!!! :: ", 0) == 0) inError = true;
    if (!inError && !out[cursor].empty())
      return "unexpected output line " + std::to_string(cursor + 1) + " \"" + out[cursor] + "\" after the last match";
  }
  return "";
}
