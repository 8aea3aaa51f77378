#pragma once
// The desktop's file chooser: zenity, else kdialog, run as a program whose
// first output line is the chosen path.
#include <string>
#include <vector>

struct FileChooserFilter {
  std::string name;                   // "Text files"
  std::vector<std::string> patterns;  // "*.txt", "*.text"
};

enum FileChooserResult {
  FILE_CHOOSER_MISSING,    // neither program is installed (or no display)
  FILE_CHOOSER_CANCELLED,  // the chooser ran and nothing was chosen
  FILE_CHOOSER_CHOSEN,
};

// initial: the folder and name the chooser starts with (may be empty);
// title: its caption (empty for the chooser's own). A save chooser asks
// before overwriting a file.
FileChooserResult Platform_ChooseFile(bool save, const std::vector<FileChooserFilter>& filters,
                                      const std::string& initial, const std::string& title, std::string* chosen);
