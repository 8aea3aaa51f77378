// The resource built-ins: the registration tables, the answers for empty
// slots, and the objects' and rooms' built-ins over a small table.
#include "Function/Function_Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Background/Background_Main.h"
#include "Function/Function_TestSupport.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

namespace {

// Every name with its registered argument count, in registration order.
const std::vector<std::pair<std::string, int>> kSpritesToSounds = {
    {"sprite_exists", 1}, {"sprite_get_name", 1}, {"sprite_name", 1}, {"sprite_get_number", 1},
    {"sprite_get_width", 1}, {"sprite_get_height", 1}, {"sprite_get_transparent", 1}, {"sprite_get_smooth", 1},
    {"sprite_get_preload", 1}, {"sprite_get_xoffset", 1}, {"sprite_get_yoffset", 1}, {"sprite_get_bbox_mode", 1},
    {"sprite_get_bbox_left", 1}, {"sprite_get_bbox_right", 1}, {"sprite_get_bbox_top", 1},
    {"sprite_get_bbox_bottom", 1}, {"sprite_get_precise", 1}, {"sprite_set_offset", 3}, {"sprite_set_bbox_mode", 2},
    {"sprite_set_bbox", 5}, {"sprite_set_precise", 2}, {"sprite_collision_mask", 9},
    {"sprite_set_alpha_from_sprite", 2}, {"sprite_add", 6}, {"sprite_replace", 7}, {"sprite_duplicate", 1},
    {"sprite_assign", 2}, {"sprite_merge", 2}, {"sprite_delete", 1}, {"sprite_create_from_screen", 8},
    {"sprite_create_from_surface", 9}, {"sprite_add_from_screen", 7}, {"sprite_add_from_surface", 8},
    {"sprite_save", 3}, {"sprite_save_strip", 2}, {"sprite_add_sprite", 1}, {"sprite_replace_sprite", 2},
    {"sprite_set_cache_size", 2}, {"sprite_set_cache_size_ext", 3}, {"sprite_get_tpe", 2},
    {"background_exists", 1}, {"background_get_name", 1}, {"background_name", 1}, {"background_get_width", 1},
    {"background_get_height", 1}, {"background_get_transparent", 1}, {"background_get_smooth", 1},
    {"background_get_preload", 1}, {"background_set_alpha_from_background", 2}, {"background_create_color", 3},
    {"background_create_colour", 3}, {"background_create_gradient", 5}, {"background_create_from_screen", 6},
    {"background_create_from_surface", 7}, {"background_add", 3}, {"background_replace", 4},
    {"background_duplicate", 1}, {"background_assign", 2}, {"background_delete", 1}, {"background_save", 2},
    {"background_add_background", 1}, {"background_replace_background", 2},
    {"font_exists", 1}, {"font_get_name", 1}, {"font_name", 1}, {"font_get_fontname", 1}, {"font_get_size", 1},
    {"font_get_bold", 1}, {"font_get_italic", 1}, {"font_get_first", 1}, {"font_get_last", 1}, {"font_add", 6},
    {"font_add_sprite", 4}, {"font_add_sprite_ext", 4}, {"font_replace", 7}, {"font_replace_sprite", 5},
    {"font_replace_sprite_ext", 5}, {"font_delete", 1}, {"font_set_cache_size", 2},
    {"sound_exists", 1}, {"sound_get_name", 1}, {"sound_name", 1}, {"sound_get_kind", 1}, {"sound_get_preload", 1},
    {"sound_discard", 1}, {"sound_restore", 1}, {"sound_add", 3}, {"sound_replace", 4}, {"sound_delete", 1},
};

// The second half of the same ordered list, starting at table index 89. A count of -1, as for
// script_execute, marks a built-in that takes a varying number of arguments; analytics_event_ext
// has the same count, and its test calls it with three and with four. Alternative spellings such
// as room_set_background_color and room_set_background_colour have rows of their own, so leaving
// one out shifts the rows after it.
const std::vector<std::pair<std::string, int>> kPathsToAssets = {
    {"path_exists", 1}, {"path_get_name", 1}, {"path_name", 1}, {"path_get_length", 1}, {"path_get_kind", 1},
    {"path_get_closed", 1}, {"path_get_precision", 1}, {"path_get_number", 1}, {"path_get_point_x", 2},
    {"path_get_point_y", 2}, {"path_get_point_speed", 2}, {"path_get_x", 2}, {"path_get_y", 2},
    {"path_get_speed", 2}, {"path_set_kind", 2}, {"path_set_closed", 2}, {"path_set_precision", 2},
    {"path_add", 0}, {"path_duplicate", 1}, {"path_assign", 2}, {"path_append", 2}, {"path_delete", 1},
    {"path_add_point", 4}, {"path_insert_point", 5}, {"path_change_point", 5}, {"path_delete_point", 2},
    {"path_clear_points", 1}, {"path_reverse", 1}, {"path_mirror", 1}, {"path_flip", 1}, {"path_rotate", 2},
    {"path_rescale", 3}, {"path_shift", 3},
    {"script_exists", 1}, {"script_get_name", 1}, {"script_name", 1}, {"script_get_text", 1},
    {"script_execute", -1},
    {"timeline_exists", 1}, {"timeline_get_name", 1}, {"timeline_name", 1}, {"timeline_add", 0},
    {"timeline_delete", 1}, {"timeline_clear", 1}, {"timeline_moment_clear", 2},
    {"timeline_moment_add_script", 3}, {"timeline_moment_add", 3}, {"timeline_size", 1},
    {"timeline_max_moment", 1},
    {"object_exists", 1}, {"object_get_name", 1}, {"object_name", 1}, {"object_get_sprite", 1},
    {"object_get_depth", 1}, {"object_get_parent", 1}, {"object_get_mask", 1}, {"object_get_solid", 1},
    {"object_get_visible", 1}, {"object_get_persistent", 1}, {"object_get_physics", 1},
    {"object_is_ancestor", 2}, {"object_set_sprite", 2}, {"object_set_mask", 2}, {"object_set_solid", 2},
    {"object_set_visible", 2}, {"object_set_persistent", 2}, {"object_set_depth", 2}, {"object_set_parent", 2},
    {"object_add", 0}, {"object_delete", 1}, {"object_event_clear", 3}, {"object_event_add", 4},
    {"room_exists", 1}, {"room_get_name", 1}, {"room_name", 1}, {"room_set_width", 2}, {"room_set_height", 2},
    {"room_set_caption", 2}, {"room_set_persistent", 2}, {"room_set_code", 2},
    {"room_set_background_color", 3}, {"room_set_background_colour", 3}, {"room_set_background", 12},
    {"room_set_view", 16}, {"room_set_view_enabled", 2}, {"room_add", 0}, {"room_duplicate", 1},
    {"room_assign", 2}, {"room_instance_add", 4}, {"room_instance_clear", 1}, {"room_tile_add", 9},
    {"room_tile_add_ext", 12}, {"room_tile_clear", 1},
    {"asset_get_index", 1}, {"asset_get_type", 1},
};

// Adds the resource registration to the base fixture. No sprite, room or other resource is created
// here, and the tests below depend on that: indexes such as 0 and 7 have to be empty.
class ResourceBuiltins : public BuiltinTest {
 protected:
  // The base goes first, because the registration has to land in the state it prepares: the table
  // test expects index 0 to be sprite_exists and a total of exactly 184, which leaves no room for
  // entries from elsewhere.
  void SetUp() override {
    BuiltinTest::SetUp();
    Function_Resource_Register();
  }
};

// Compares by position, not by lookup, so a swapped, missing or extra registration shows up as
// well as a wrong count. Adding a built-in means adding its row at the same place here and raising
// the totals.
TEST_F(ResourceBuiltins, RegistrationTables) {
  // These sizes guard the lists themselves: 89 + 95 = 184. They are assertions because the loop
  // below runs to Code_Function_Count and uses it to index the joined list; a longer table would
  // read past the end of that list.
  ASSERT_EQ(kSpritesToSounds.size(), 89u);
  ASSERT_EQ(kPathsToAssets.size(), 95u);
  ASSERT_EQ(Code_Function_Count, 184);
  // Joined in this order, entries 0 to 88 are the sprite to sound rows, 89 is path_exists and 183
  // is asset_get_type.
  std::vector<std::pair<std::string, int>> all = kSpritesToSounds;
  all.insert(all.end(), kPathsToAssets.begin(), kPathsToAssets.end());
  for (int i = 0; i < Code_Function_Count; ++i) {
    SCOPED_TRACE(all[i].first);
    // The expected side is a std::string, so the text is compared and not the pointers.
    EXPECT_EQ(Code_Function_Table[i].name, all[i].first);
    EXPECT_EQ(Code_Function_Table[i].argc, all[i].second);
  }
}

// A getter's answer for an index that holds no resource, and the name.
TEST_F(ResourceBuiltins, EmptySlots) {
  // Index 7 holds nothing. Flag getters such as object_get_solid answer -1 here too, which keeps a
  // missing object apart from one whose flag is off.
  for (const char* getter :
       {"sprite_get_width", "sprite_get_number", "sprite_get_bbox_left", "sprite_get_precise",
        "background_get_width", "background_get_smooth", "font_get_size", "font_get_last", "sound_get_kind",
        "path_get_length", "object_get_sprite", "object_get_solid", "object_get_physics"}) {
    SCOPED_TRACE(getter);
    EXPECT_EQ(Real(getter, {7}), -1);
  }
  for (const char* name : {"sprite_get_name", "background_name", "font_get_name", "sound_name", "path_get_name",
                           "script_get_name", "timeline_name", "object_get_name", "room_name"}) {
    SCOPED_TRACE(name);
    // The answer comes back as a reference, so it is examined before the next Call. The kind is
    // asserted first because str is read as text right after it.
    const ScriptValue& v = Call(name, {Value_MakeReal(7)});
    ASSERT_EQ(v.Kind(), VALUE_STRING);
    EXPECT_STREQ(v.str, "<undefined>");
  }
  // Existence tests answer 0 for the empty slot, unlike the -1 of the getters above.
  for (const char* exists : {"sprite_exists", "background_exists", "font_exists", "sound_exists", "path_exists",
                             "script_exists", "timeline_exists", "object_exists", "room_exists"}) {
    SCOPED_TRACE(exists);
    EXPECT_EQ(Real(exists, {7}), 0);
  }
  // The face name differs from font_get_name: an empty slot gives an empty string and not
  // "<undefined>".
  const ScriptValue& face = Call("font_get_fontname", {Value_MakeReal(7)});
  ASSERT_EQ(face.Kind(), VALUE_STRING);
  EXPECT_STREQ(face.str, "");
  // A missing timeline has no size, so the result is of the undefined kind and not -1 or 0.
  EXPECT_EQ(Call("timeline_size", {Value_MakeReal(7)}).Kind(), VALUE_UNDEFINED);
  // None of the queries so far reports an error. The duplicates below do, so this check has to
  // come before them.
  EXPECT_TRUE(log.empty()) << log;

  // A failed duplicate is -1, never the index of another resource.
  const std::pair<const char*, const char*> duplicates[] = {
      {"sprite_duplicate", "Trying to duplicate non-existing sprite."},
      {"background_duplicate", "Trying to duplicate non-existing background."},
      {"path_duplicate", "Trying to duplicate non-existing path."},
      {"room_duplicate", "Trying to duplicate non-existing room."},
  };
  for (const auto& [name, text] : duplicates) {
    SCOPED_TRACE(name);
    // Slot 0 is empty here, so the refusal has to come from the missing resource. Answering 0
    // would look like a successful copy into slot 0.
    EXPECT_EQ(Real(name, {0}), -1);
    EXPECT_TRUE(LogHas(log, text)) << log;
    // Emptied so that the log printed for a failing name holds just that name's messages.
    ClearErrors();
  }
  // Two arguments match the registered counts of these three, so the answer 0 is what is tested
  // and not a count error. The variant below is registered with three and needs its own call.
  for (const char* fixed : {"sprite_set_cache_size", "sprite_get_tpe", "font_set_cache_size"})
    EXPECT_EQ(Real(fixed, {0, 0}), 0) << fixed;
  EXPECT_EQ(Real("sprite_set_cache_size_ext", {0, 0, 0}), 0);
}

}  // namespace
