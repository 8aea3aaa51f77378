// The rig editor's saves write into a fresh folder beside the chosen file
// and move the finished files into place only once every one of them was
// written: a failed save leaves the files that were there as they were and
// says so.
#include <filesystem>
#include <system_error>

#include "Files/Files_Rig.h"

namespace files {

namespace fs = std::filesystem;

bool SaveThroughTemporary(CObjInstance** self, CObjInstance** other, const ScriptValue& chosen,
                          const std::vector<std::string>& besides,
                          const std::function<bool(const ScriptValue& temporaryChosen)>& write) {
  const fs::path target(Text(chosen));
  const fs::path dir = target.parent_path();
  std::error_code ec;
  fs::path temp;
  for (int n = 0; n < 100 && temp.empty(); ++n) {
    const fs::path candidate = dir / (".save-" + std::to_string(n));
    if (fs::create_directory(candidate, ec)) temp = candidate;
    else if (ec) break;
  }
  auto fail = [&](const fs::path& what) {
    if (!temp.empty()) fs::remove_all(temp, ec);
    ShowMessage(self, other, Local(("保存に失敗しました。\n" + what.string()).c_str()));
    return false;
  };
  if (temp.empty()) return fail(dir);
  // A writer that refuses what it was given writes nothing that counts.
  if (!write(Local((temp / target.filename()).string().c_str()))) return fail(target);
  std::vector<std::string> names = besides;
  names.push_back(target.filename().string());
  for (const std::string& name : names)
    if (!fs::is_regular_file(temp / name, ec)) return fail(dir / name);
  // Every file written, those in subfolders (pictures) too, moves to the
  // same place beside the chosen name.
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), temp, ec));
  if (ec) return fail(dir);
  for (const fs::path& file : files) {
    if (file.has_parent_path()) fs::create_directories(dir / file.parent_path(), ec);
    fs::rename(temp / file, dir / file, ec);
    if (ec) return fail(dir / file);
  }
  fs::remove_all(temp, ec);
  return true;
}

}  // namespace files
