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
                          const std::function<void(const ScriptValue& temporaryChosen)>& write) {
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
  write(Local((temp / target.filename()).string().c_str()));
  std::vector<std::string> names = besides;
  names.push_back(target.filename().string());
  for (const std::string& name : names)
    if (!fs::is_regular_file(temp / name, ec)) return fail(dir / name);
  for (const fs::directory_entry& e : fs::directory_iterator(temp, ec)) {
    fs::rename(e.path(), dir / e.path().filename(), ec);
    if (ec) return fail(dir / e.path().filename());
  }
  fs::remove_all(temp, ec);
  return true;
}

}  // namespace files
