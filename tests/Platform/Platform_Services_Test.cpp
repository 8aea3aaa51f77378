/*
 * Checks what the platform layer reports about the machine and how script functions expose it. The
 * plain tests feed locale names, version texts and a temporary id file straight to the C++
 * functions. The fixture tests register the script functions and call them by name, comparing
 * their results with the state of the process, SDL or the window. Clipboard and adapter calls are
 * made first without the video system and then with it, since both situations need a defined
 * answer.
 */
#include "Platform/Platform_Services.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Function/Function_Misc.h"
#include "Function/Function_Service.h"
#include "Function/Function_TestSupport.h"
#include "Platform/Platform_Window.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Data_Structures_Map.h"

namespace {

// Takes over a returned text: copies it, then gives the block back to the memory manager. Null
// reads as "<null>", so it cannot pass for an empty string.
std::string Owned(char* text) {
  std::string s = text ? text : "<null>";
  MemoryManager_Free(text);
  return s;
}

}  // namespace

// Language and region are judged separately: an unlisted language gives "--" while its region is
// still returned, as for fa_IR. Some codes are translated, nb to no and km to kh. A long region is
// shortened, ABCDEFGHIJKL to ABCDEFGHI, and never in the middle of a UTF-8 sequence.
TEST(PlatformServices, LanguageAndRegionFromTheLocale) {
  const struct {
    const char* locale;
    const char* language;
    const char* region;
  } cases[] = {
      {"da_DK.UTF-8", "da", "DK"},     {"en_GB", "en", "GB"},         {"pt_BR.UTF-8@euro", "pt", "BR"},
      {"nb_NO.UTF-8", "no", "NO"},     {"km_KH", "kh", "KH"},         {"fil_PH", "fil", "PH"},
      {"fa_IR.UTF-8", "--", "IR"},     {"C", "--", ""},               {"POSIX", "--", ""},
      {"", "--", ""},                  {nullptr, "--", ""},           {"de_ABCDEFGHIJKL", "de", "ABCDEFGHI"},
      {"sr_\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "--",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // cut at a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale ? c.locale : "unset");
    EXPECT_EQ(Owned(Platform_LanguageOf(c.locale)), c.language);
    EXPECT_EQ(Owned(Platform_RegionOf(c.locale)), c.region);
  }
  // The answers follow LANG at the time of the call, so changing or unsetting it shows in the next
  // one.
  setenv("LANG", "da_DK.UTF-8", 1);
  EXPECT_EQ(Owned(Platform_GetLanguage()), "da");
  EXPECT_EQ(Owned(Platform_GetRegion()), "DK");
  unsetenv("LANG");
  EXPECT_EQ(Owned(Platform_GetLanguage()), "--");
}

TEST(PlatformServices, VersionMachineIdAndFixedAnswers) {
  // The major number is multiplied by 65536 and the minor added, so 6.1 gives 393217; a missing
  // minor counts as 0, and text without a leading number gives -1.
  EXPECT_EQ(Platform_ParseOSVersion("6.1.0-13-amd64"), 6 * 65536 + 1);
  EXPECT_EQ(Platform_ParseOSVersion("5"), 5 * 65536);
  EXPECT_EQ(Platform_ParseOSVersion("unknown"), -1);
  EXPECT_EQ(Platform_ParseOSVersion(nullptr), -1);
  EXPECT_GT(Platform_GetOSVersion(), 65536);

  // The process id in the name keeps test runs going on at the same time from sharing the file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vx_machine_id_" + std::to_string(getpid()));
  // Only the first line counts, without the blanks around it. A blank first line or a missing file
  // gives "NOT SUPPORTED" instead.
  std::ofstream(file) << "  0123456789abcdef0123456789abcdef \nsecond line\n";
  Platform_SetMachineIdPath(file.c_str());
  EXPECT_EQ(Owned(Platform_GetMachineId()), "0123456789abcdef0123456789abcdef");
  std::ofstream(file) << "\n";
  EXPECT_EQ(Owned(Platform_GetMachineId()), "NOT SUPPORTED");
  std::filesystem::remove(file);
  EXPECT_EQ(Owned(Platform_GetMachineId()), "NOT SUPPORTED");
  Platform_SetMachineIdPath(nullptr);

  EXPECT_EQ(Platform_GetOSType(), 0);
  EXPECT_EQ(Platform_GetDevice(), -1);
  EXPECT_EQ(Platform_GetDPIX(), 96);
  EXPECT_STREQ(Platform_GetUserPrefix(), "player");
  EXPECT_EQ(Owned(Platform_NewEmptyString()), "");
}

class PlatformBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Misc_Register();
    Vexa_Functions_Register();
  }
  // Runs after a failed assertion too, so video started by a test is shut down here rather than in
  // its body. The fixture's own data is released before the base class tears down.
  void TearDown() override {
    AchievementCache_Clear();
    DS_FreeAll();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    BuiltinTest::TearDown();
  }
};

TEST_F(PlatformBuiltins, ProgramPriority) {
  // Script priorities run opposite to nice values: -3 is the lowest and gives 19, 3 the highest
  // and gives -20.
  EXPECT_EQ(Platform_PriorityNice(7), 0);  // outside -3..3: normal
  EXPECT_EQ(Platform_PriorityNice(-3), 19);
  EXPECT_EQ(Platform_PriorityNice(3), -20);
  // The two calls only ever raise the nice value, 5 and then 10, because an ordinary user may not
  // normally lower it again.
  Call("set_program_priority", {Value_MakeReal(-1)});
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 5);
  Call("set_program_priority", {Value_MakeReal(-2.5)});  // halves to even: -2
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 10);
}

TEST_F(PlatformBuiltins, ClipboardTitleAndHandles) {
  // Without the video system there is no clipboard: nothing, and no crash.
  EXPECT_EQ(Real("clipboard_has_text", {}), 0);
  EXPECT_EQ(Call("clipboard_get_text", {}).str, nullptr);

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Holds UTF-8 sequences of two, three and four bytes. The literal is split before the e because
  // a hex escape would otherwise take that letter as another digit.
  ScriptValue text = MakeString("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80");
  EXPECT_EQ(Call("clipboard_set_text", {text}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real("clipboard_has_text", {}), 1);
  EXPECT_STREQ(Call("clipboard_get_text", {}).str, text.str);
  ScriptValue empty = MakeString("");
  // Empty text is refused with 0, whereas accepted text returns undefined.
  EXPECT_EQ(Call("clipboard_set_text", {empty}).real, 0);
  EXPECT_STREQ(Call("clipboard_get_text", {}).str, text.str);  // unchanged

  Call("set_application_title", {text});
  EXPECT_STREQ(Window_GetCaption(), text.str);
  // A number is not taken as a title: the caption stays, and the log check below shows that
  // nothing is reported either.
  Call("set_application_title", {Value_MakeReal(3)});
  EXPECT_STREQ(Window_GetCaption(), text.str);
  EXPECT_EQ(Call("window_handle", {}).Kind(), VALUE_PTR);
  EXPECT_EQ(Call("window_device", {}).Kind(), VALUE_PTR);
  EXPECT_TRUE(log.empty()) << log;
  ReleaseValue(&text);
  ReleaseValue(&empty);
  Window_SetCaption("", true);
}

TEST_F(PlatformBuiltins, AdapterFactsFromTheGlContext) {
  // Without a GL context the function still returns a valid map, only with no entries.
  const double none = Real("os_get_info", {});
  ASSERT_NE(DsMap_Get(static_cast<int32_t>(none)), nullptr);
  EXPECT_EQ(DsMap_Get(static_cast<int32_t>(none))->Size(), 0);

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("adapter", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();

  PlatformAdapter adapter;
  ASSERT_TRUE(Platform_GetAdapter(0, &adapter));
  // Only adapter 0 exists. The failed call for 1 gets the same struct, and the checks below still
  // expect the facts of adapter 0 in it.
  EXPECT_FALSE(Platform_GetAdapter(1, &adapter));
  EXPECT_FALSE(adapter.name.empty());
  EXPECT_EQ(std::strlen(adapter.identifier), 38u);
  EXPECT_EQ(adapter.identifier[0], '{');

  const int32_t map = static_cast<int32_t>(Real("os_get_info", {}));
  CDS_Map* m = DsMap_Get(map);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Size(), 5);
  // The script's map must carry the same name as the C++ query, under a key containing the
  // adapter's index.
  ScriptValue key = MakeString("video_adapter_0_name");
  DsMapEntry* entry = m->Find(&key);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->value.str, adapter.name.c_str());
  ReleaseValue(&key);

  // The context goes before its window; the video system itself is left to TearDown.
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
}
