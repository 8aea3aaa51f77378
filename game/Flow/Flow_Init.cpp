// The start-up object: the data folders and develop mode, the globals'
// first values, the three service instances that live for the whole run,
// and the developer keys while the title shows.
#include "Files/Files_Common.h"
#include "Flow/Flow_Stage.h"
#include "Game_Names.h"
#include "Run/Run_GameCode.h"

using namespace cvx;
using namespace game;

VX_USE_EXTENSION(FS_file_exists);

namespace {

void Debug(CObjInstance** self, CObjInstance** other, const char* text) {
  Call(cvx_Script_outputDebugMessage, self, other, text);
}
void Debug(CObjInstance** self, CObjInstance** other, const Local& text) {
  Call(cvx_Script_outputDebugMessage, self, other, text);
}

}  // namespace

// setRootDir(): rootDir, tempDir and DevelopMode, and the caller's
// ProjectName.
CVX_SCRIPT(setRootDir) {
  CObjInstance* me = *self;
  // 1-2.
  Debug(self, other, "setRootDir()");
  Slot(me, instance::ProjectName) = "Varnu";
  // 3-4. The user's application-data folder.
  Local folder = Builtin(self, other, vxf_environment_get_variable, "LOCALAPPDATA");
  if (Eq(folder, "")) folder = Builtin(self, other, vxf_environment_get_variable, "APPDATA");
  // 5. None at all: say so; the game ends at the end of the frame.
  if (Eq(folder, "")) {
    Builtin(self, other, vxf_show_message,
            Add(Add(Add("パスの取得に失敗しました。非対応のOSかもしれません。 プロジェクトディレクトリ ： ", folder),
                    " OS No. ： "),
                Str(Var(me, vxv_os_version))));
    Builtin(self, other, vxf_game_end);
  }
  // 6-7. The project folder.
  folder = Add(Add(folder, "\\"), Slot(me, instance::ProjectName));
  Debug(self, other, Add("プロジェクトディレクトリ ： ", folder));
  // 8. Develop mode: a working folder below "AppData" and the marker file.
  const bool develop =
      Gt(Builtin(self, other, vxf_string_count, "AppData", Var(me, vxv_working_directory)), 0) &&
      Truth(Ext(self, other, vxe_FS_file_exists, Add(folder, "/_develop")));
  if (develop) {
    Debug(self, other, "[Develop Mode]");
    Global(global::rootDir) = folder;
    Global(global::tempDir) = Var(me, vxv_working_directory);
    Global(global::DevelopMode) = 1;
  } else {
    Global(global::rootDir) = Var(me, vxv_program_directory);
    Global(global::tempDir) = Add(Var(me, vxv_working_directory), "/data");
    Global(global::DevelopMode) = 0;
    if (Eq(Global(global::rootDir), "")) {
      Local text = Add("パスの取得に失敗しました。パスに全角文字が含まれている可能性があります。 ルートディレクトリ ： ",
                       Global(global::rootDir));
      text = Add(Add(text, " program_directory ： "), Var(me, vxv_program_directory));
      text = Add(Add(text, " working_directory ： "), Var(me, vxv_working_directory));
      text = Add(Add(text, " プロジェクトディレクトリ ： "), folder);
      text = Add(Add(text, " OS No. ： "), Str(Var(me, vxv_os_version)));
      Builtin(self, other, vxf_show_message, text);
      Builtin(self, other, vxf_game_end);
    }
  }
  // An installed copy's folders may not be writable by the player: the
  // pictures' temporary copies then go to a private folder.
  std::string why;
  const std::string temp = files::UsableTempDir(files::Text(Global(global::tempDir)), &why);
  if (!why.empty()) {
    Debug(self, other, Local(why.c_str()));
    Global(global::tempDir) = temp.c_str();
  }
  // 9-10.
  Debug(self, other, Add("一時ディレクトリ ： ", Global(global::tempDir)));
  Debug(self, other, Add("ルートディレクトリ ： ", Global(global::rootDir)));
  // An editor's save that a crash stopped is finished (or dropped) now,
  // before anything reads the project's files, and the user is told.
  files::RepairProjectSaves(self, other);
  return res;
}

CVX_EVENT(objInit, Create, 0) {
  // Back on the title from a stage that could not be loaded: the run is
  // set up already (its service instances live on); only the choice of
  // stage and of editing starts afresh.
  if (Truth(Builtin(self, other, vxf_instance_exists, object::objMapCache))) {
    Global(global::LoadMapData) = "";
    Global(global::EditFlag) = 0;
    return;
  }
  // 1.
  Call(cvx_Script_setRootDir, self, other);
  // 2-6.
  Elem(Global(global::DollId), 0) = noone;
  Global(global::DollIdSize) = 0;
  Global(global::WindX) = 0;
  Global(global::WindY) = 0;
  Global(global::TimeSpeed) = 1;
  Global(global::PlayerDoll) = noone;
  // 7. The persistent service instances, in this order. The rig cache's id
  // goes into both names the game's scripts read it by.
  Global(global::DollCacheObject) = Create(0, 0, object::objDollCache);
  Global(global::DollCache) = Global(global::DollCacheObject);
  Global(global::MapCacheObject) = Create(0, 0, object::objMapCache);
  Global(global::MouseObject) = Create(0, 0, object::objMouse);
  // 8. The background layers.
  for (int i = 0; i < 8; ++i) {
    Elem(Global(global::background_spd_offsetx), i) = 0;
    Elem(Global(global::background_spd_offsety), i) = 0;
    Elem(Global(global::background_offsetx), i) = 0;
    Elem(Global(global::background_offsety), i) = 0;
    Elem(Global(global::background_scrollx), i) = 1;
    Elem(Global(global::background_scrolly), i) = 1;
  }
  // 9-11.
  Global(global::LoadMapData) = "";
  Global(global::MapTileList) = Builtin(self, other, vxf_ds_list_create);
  Global(global::EditFlag) = 0;
  Global(global::ForceGameOver) = 0;
}

// The developer keys: Page Down opens the rig editor, Home a stage in the
// stage editor.
CVX_EVENT(objInit, Step, 0) {
  if (!Gt(Global(global::DevelopMode), 0.5) || !Truth(Builtin(self, other, vxf_keyboard_check_pressed, vxc_vk_anykey))) return;
  const int key = ToInt(Var(*self, vxv_keyboard_key));
  if (key == vxc_vk_pagedown) {
    Builtin(self, other, vxf_room_goto, room::rmDollEditor);
  } else if (key == vxc_vk_home) {
    // The prompt opens in the game's stage folder with the game's stage
    // chosen, so it names the file a newcomer is looking for.
    Local folder = Add(Add(Global(global::rootDir), "/data/Map/"), flow::kGameStageFolder);
    Local file = Builtin(self, other, vxf_get_open_filename_ext, "MapData File|*.dat", flow::kGameStageName, folder,
                         "ステージファイルを開く");
    if (Eq(file, "")) return;
    file = Builtin(self, other, vxf_string_replace_all, file, "\\", "/");
    Local prefix = Builtin(self, other, vxf_string_replace_all, Add(Global(global::rootDir), "/data/Map/"), "\\", "/");
    file = Builtin(self, other, vxf_string_replace, file, prefix, "");
    Global(global::EditFlag) = 1;
    Call(cvx_Script_changeStage, self, other, file);
  }
}
