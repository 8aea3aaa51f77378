// The built-in constants registered at start-up. Families with constants of
// their own (the service built-ins, for example) add them with
// Code_Constant_Add when they register.
#include "Code/Code_Constant.h"

namespace {

// One row of the built-in list. Rows are plain data that last for the whole run and own nothing,
// as the name points to a string literal. Registration passes both fields to Code_Constant_Add,
// which makes a real of the number and has the name duplicated, so Code_Constant_Free releases the
// duplicates and never these literals. A row can't hold text; a string constant has to come
// through Code_Constant_Define. Keep the order of the two fields, because the rows below are
// filled in by position.
struct BuiltinConstant {
  // Letter case matters here: Code_Constant_ResolveName compares exactly, so ugc_list_Published
  // needs its capital P there, while Code_Constant_Find also accepts ugc_list_published. The name
  // is stored as written, because Code_Constant_Add does not run the identifier check that
  // Code_Constant_Define makes. Two names may share one value, which is how alternative spellings
  // work: vk_enter and vk_return are both 13, vertex_type_colour and vertex_type_color both 5. A
  // resource with the same name as a row is found first by Code_Constant_ResolveName and hides the
  // row there.
  const char* name;
  // A double holds whole numbers exactly far beyond the largest one used here, 16777215, so
  // colours and key codes compare equal without rounding. The one fraction is pi:
  // 3.1415927410125732 is the nearest float widened to a double, about 0.000000087 above the
  // double-precision figure, so an equality test against a double-precision pi fails. Negative
  // values occur too, in the instance targets and in mb_any, so code that reads a value back can't
  // take a number below zero as a sign that the name was not found; the bool result of
  // Code_Constant_Find tells that.
  double value;
};

// A value does not identify a name: 0 is ev_create, ev_step_normal and ev_outside alike, so
// turning a number back into a name needs its family. Some families run without gaps and allow an
// offset: ev_user0 is 10 and ev_user15 is 25, ev_outside_view0 is 40 and ev_outside_view7 is 47.
// The phy_debug_render values are single bits that add without overlap, so shapes 1 plus aabb 8
// makes 9. Colours add by byte: c_lime 65280 plus c_blue 16711680 is c_aqua 16776960. Row order is
// registration order, so if a name were entered twice, the later row would hide the earlier.
const BuiltinConstant CONSTANTS[] = {
    // Instance targets and plain values.
    {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
    {"true", 1}, {"false", 0},
    {"pi", 3.1415927410125732},  // the single-precision value the runtime's geometry uses

    // Colours: red in the low byte.
    {"c_black", 0}, {"c_white", 16777215}, {"c_red", 255}, {"c_lime", 65280}, {"c_blue", 16711680},
    {"c_aqua", 16776960},

    // Keys (virtual-key codes) and mouse buttons.
    {"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_backspace", 8}, {"vk_tab", 9}, {"vk_enter", 13}, {"vk_return", 13},
    {"vk_shift", 16}, {"vk_control", 17}, {"vk_alt", 18}, {"vk_pause", 19}, {"vk_escape", 27}, {"vk_space", 32},
    {"vk_pageup", 33}, {"vk_pagedown", 34}, {"vk_end", 35}, {"vk_home", 36}, {"vk_left", 37}, {"vk_up", 38},
    {"vk_right", 39}, {"vk_down", 40}, {"vk_printscreen", 44}, {"vk_insert", 45}, {"vk_delete", 46},
    {"vk_numpad0", 96}, {"vk_numpad1", 97}, {"vk_numpad2", 98}, {"vk_numpad3", 99}, {"vk_numpad4", 100},
    {"vk_numpad5", 101}, {"vk_numpad6", 102}, {"vk_numpad7", 103}, {"vk_numpad8", 104}, {"vk_numpad9", 105},
    {"vk_multiply", 106}, {"vk_add", 107}, {"vk_subtract", 109}, {"vk_decimal", 110}, {"vk_divide", 111},
    {"vk_f1", 112}, {"vk_f2", 113}, {"vk_f3", 114}, {"vk_f4", 115}, {"vk_f5", 116}, {"vk_f6", 117},
    {"vk_f7", 118}, {"vk_f8", 119}, {"vk_f9", 120}, {"vk_f10", 121}, {"vk_f11", 122}, {"vk_f12", 123},
    {"vk_lshift", 160}, {"vk_rshift", 161}, {"vk_lcontrol", 162}, {"vk_rcontrol", 163}, {"vk_lalt", 164},
    {"vk_ralt", 165},
    {"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3},

    // Gamepad buttons and axes.
    {"gp_face1", 32769}, {"gp_face2", 32770}, {"gp_face3", 32771}, {"gp_face4", 32772},
    {"gp_shoulderl", 32773}, {"gp_shoulderr", 32774}, {"gp_shoulderlb", 32775}, {"gp_shoulderrb", 32776},
    {"gp_select", 32777}, {"gp_start", 32778}, {"gp_stickl", 32779}, {"gp_stickr", 32780},
    {"gp_padu", 32781}, {"gp_padd", 32782}, {"gp_padl", 32783}, {"gp_padr", 32784},
    {"gp_axislh", 32785}, {"gp_axislv", 32786}, {"gp_axisrh", 32787}, {"gp_axisrv", 32788},

    // Event types and numbers.
    {"ev_create", 0}, {"ev_destroy", 1}, {"ev_alarm", 2}, {"ev_step", 3}, {"ev_collision", 4},
    {"ev_keyboard", 5}, {"ev_mouse", 6}, {"ev_other", 7}, {"ev_draw", 8}, {"ev_keypress", 9},
    {"ev_keyrelease", 10}, {"ev_trigger", 11},
    {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2},
    {"ev_gui", 64}, {"ev_draw_begin", 72}, {"ev_draw_end", 73}, {"ev_gui_begin", 74}, {"ev_gui_end", 75},
    {"ev_draw_pre", 76}, {"ev_draw_post", 77},
    {"ev_left_button", 0}, {"ev_right_button", 1}, {"ev_middle_button", 2}, {"ev_no_button", 3},
    {"ev_left_press", 4}, {"ev_right_press", 5}, {"ev_middle_press", 6}, {"ev_left_release", 7},
    {"ev_right_release", 8}, {"ev_middle_release", 9}, {"ev_mouse_enter", 10}, {"ev_mouse_leave", 11},
    {"ev_joystick1_left", 16}, {"ev_joystick1_right", 17}, {"ev_joystick1_up", 18}, {"ev_joystick1_down", 19},
    {"ev_joystick1_button1", 21}, {"ev_joystick1_button2", 22}, {"ev_joystick1_button3", 23},
    {"ev_joystick1_button4", 24}, {"ev_joystick1_button5", 25}, {"ev_joystick1_button6", 26},
    {"ev_joystick1_button7", 27}, {"ev_joystick1_button8", 28},
    {"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33}, {"ev_joystick2_down", 34},
    {"ev_joystick2_button1", 36}, {"ev_joystick2_button2", 37}, {"ev_joystick2_button3", 38},
    {"ev_joystick2_button4", 39}, {"ev_joystick2_button5", 40}, {"ev_joystick2_button6", 41},
    {"ev_joystick2_button7", 42}, {"ev_joystick2_button8", 43},
    {"ev_global_left_button", 50}, {"ev_global_right_button", 51}, {"ev_global_middle_button", 52},
    {"ev_global_left_press", 53}, {"ev_global_right_press", 54}, {"ev_global_middle_press", 55},
    {"ev_global_left_release", 56}, {"ev_global_right_release", 57}, {"ev_global_middle_release", 58},
    {"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61},
    {"ev_outside", 0}, {"ev_boundary", 1}, {"ev_game_start", 2}, {"ev_game_end", 3}, {"ev_room_start", 4},
    {"ev_room_end", 5}, {"ev_no_more_lives", 6}, {"ev_animation_end", 7}, {"ev_end_of_path", 8},
    {"ev_no_more_health", 9}, {"ev_close_button", 30}, {"ev_animation_update", 58},
    {"ev_user0", 10},
    {"ev_user1", 11},
    {"ev_user2", 12},
    {"ev_user3", 13},
    {"ev_user4", 14},
    {"ev_user5", 15},
    {"ev_user6", 16},
    {"ev_user7", 17},
    {"ev_user8", 18},
    {"ev_user9", 19},
    {"ev_user10", 20},
    {"ev_user11", 21},
    {"ev_user12", 22},
    {"ev_user13", 23},
    {"ev_user14", 24},
    {"ev_user15", 25},
    {"ev_outside_view0", 40}, {"ev_boundary_view0", 50},
    {"ev_outside_view1", 41}, {"ev_boundary_view1", 51},
    {"ev_outside_view2", 42}, {"ev_boundary_view2", 52},
    {"ev_outside_view3", 43}, {"ev_boundary_view3", 53},
    {"ev_outside_view4", 44}, {"ev_boundary_view4", 54},
    {"ev_outside_view5", 45}, {"ev_boundary_view5", 55},
    {"ev_outside_view6", 46}, {"ev_boundary_view6", 56},
    {"ev_outside_view7", 47}, {"ev_boundary_view7", 57},
    {"ev_web_image_load", 60}, {"ev_web_sound_load", 61}, {"ev_web_async", 62}, {"ev_dialog_async", 63},
    {"ev_web_iap", 66}, {"ev_web_cloud", 67}, {"ev_web_networking", 68}, {"ev_web_steam", 69},
    {"ev_social", 70}, {"ev_push_notification", 71}, {"ev_async_save_load", 72},
    {"ev_audio_recording", 73}, {"ev_audio_playback", 74}, {"ev_system_event", 75},

    // Buffers: kinds, data types and seek bases.
    {"buffer_fixed", 0}, {"buffer_grow", 1}, {"buffer_wrap", 2}, {"buffer_fast", 3}, {"buffer_vbuffer", 4},
    {"buffer_u8", 1}, {"buffer_s8", 2}, {"buffer_u16", 3}, {"buffer_s16", 4}, {"buffer_u32", 5},
    {"buffer_s32", 6}, {"buffer_f16", 7}, {"buffer_f32", 8}, {"buffer_f64", 9}, {"buffer_bool", 10},
    {"buffer_string", 11}, {"buffer_u64", 12}, {"buffer_text", 13},
    {"buffer_seek_start", 0}, {"buffer_seek_relative", 1}, {"buffer_seek_end", 2},

    // Blending and primitives.
    {"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3},
    {"pr_pointlist", 1}, {"pr_linelist", 2}, {"pr_linestrip", 3}, {"pr_trianglelist", 4},
    {"pr_trianglestrip", 5}, {"pr_trianglefan", 6},

    // Vertex formats: element types and usages.
    {"vertex_type_float1", 1}, {"vertex_type_float2", 2}, {"vertex_type_float3", 3}, {"vertex_type_float4", 4},
    {"vertex_type_colour", 5}, {"vertex_type_color", 5}, {"vertex_type_ubyte4", 6},
    {"vertex_usage_position", 1}, {"vertex_usage_colour", 2}, {"vertex_usage_color", 2}, {"vertex_usage_normal", 3},
    {"vertex_usage_textcoord", 4}, {"vertex_usage_texcoord", 4}, {"vertex_usage_blendweight", 5},
    {"vertex_usage_blendindices", 6}, {"vertex_usage_depth", 7}, {"vertex_usage_tangent", 8},
    {"vertex_usage_binormal", 9}, {"vertex_usage_fog", 10}, {"vertex_usage_sample", 11},

    // Data structures, dates and external calls.
    {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
    {"ds_type_priority", 6},
    {"timezone_local", 0}, {"timezone_utc", 1},
    {"ty_real", 0}, {"ty_string", 1},

    // Particles.
    {"pt_shape_pixel", 0}, {"pt_shape_disk", 1}, {"pt_shape_square", 2}, {"pt_shape_line", 3},
    {"pt_shape_star", 4}, {"pt_shape_circle", 5}, {"pt_shape_ring", 6}, {"pt_shape_sphere", 7},
    {"pt_shape_flare", 8}, {"pt_shape_spark", 9}, {"pt_shape_explosion", 10}, {"pt_shape_cloud", 11},
    {"pt_shape_smoke", 12}, {"pt_shape_snow", 13},
    {"ps_distr_linear", 0}, {"ps_distr_gaussian", 1}, {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0}, {"ps_shape_ellipse", 1}, {"ps_shape_diamond", 2}, {"ps_shape_line", 3},
    {"ps_force_constant", 0}, {"ps_force_linear", 1}, {"ps_force_quadratic", 2},
    {"ps_deflect_vertical", 0}, {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0}, {"ps_change_shape", 1}, {"ps_change_motion", 2},
    {"ef_explosion", 0}, {"ef_ring", 1}, {"ef_ellipse", 2}, {"ef_firework", 3}, {"ef_smoke", 4},
    {"ef_smokeup", 5}, {"ef_star", 6}, {"ef_spark", 7}, {"ef_flare", 8}, {"ef_cloud", 9}, {"ef_rain", 10},
    {"ef_snow", 11},

    // Physics.
    {"phy_debug_render_shapes", 1}, {"phy_debug_render_joints", 2}, {"phy_debug_render_coms", 4},
    {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16}, {"phy_debug_render_core_shapes", 32},
    {"phy_debug_render_collision_pairs", 64},
    {"phy_joint_anchor_1_x", 0}, {"phy_joint_anchor_1_y", 1}, {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3}, {"phy_joint_reaction_force_x", 4}, {"phy_joint_reaction_force_y", 5},
    {"phy_joint_reaction_torque", 6}, {"phy_joint_motor_speed", 7}, {"phy_joint_angle", 8},
    {"phy_joint_motor_torque", 9}, {"phy_joint_max_motor_torque", 10}, {"phy_joint_translation", 11},
    {"phy_joint_speed", 12}, {"phy_joint_motor_force", 13}, {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15}, {"phy_joint_length_2", 16}, {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},

    // Store overlay, leaderboards and workshop.
    {"ov_friends", 0}, {"ov_community", 1}, {"ov_players", 2}, {"ov_settings", 3}, {"ov_gamegroup", 4},
    {"ov_achievements", 5},
    {"lb_sort_none", 0}, {"lb_sort_ascending", 1}, {"lb_sort_descending", 2},
    {"lb_disp_none", 0}, {"lb_disp_numeric", 1}, {"lb_disp_time_sec", 2}, {"lb_disp_time_ms", 3},
    {"ugc_result_success", 1},
    {"ugc_filetype_community", 0}, {"ugc_filetype_microtrans", 1},
    {"ugc_visiblity_public", 0}, {"ugc_visiblity_friends_only", 1}, {"ugc_visiblity_private", 2},
    {"ugc_list_Published", 0}, {"ugc_list_VotedOn", 1}, {"ugc_list_VotedUp", 2}, {"ugc_list_VotedDown", 3},
    {"ugc_list_WillVoteLater", 4}, {"ugc_list_Favorited", 5}, {"ugc_list_Subscribed", 6},
    {"ugc_list_UsedOrPlayed", 7}, {"ugc_list_Followed", 8},
    {"ugc_match_Items", 0}, {"ugc_match_Items_Mtx", 1}, {"ugc_match_Items_ReadyToUse", 2},
    {"ugc_match_Collections", 3}, {"ugc_match_Artwork", 4}, {"ugc_match_Videos", 5},
    {"ugc_match_Screenshots", 6}, {"ugc_match_AllGuides", 7}, {"ugc_match_WebGuides", 8},
    {"ugc_match_IntegratedGuides", 9}, {"ugc_match_UsableInGame", 10}, {"ugc_match_ControllerBindings", 11},
    {"ugc_sortorder_CreationOrderDesc", 0}, {"ugc_sortorder_CreationOrderAsc", 1}, {"ugc_sortorder_TitleAsc", 2},
    {"ugc_sortorder_LastUpdatedDesc", 3}, {"ugc_sortorder_SubscriptionDateDesc", 4},
    {"ugc_sortorder_VoteScoreDesc", 5}, {"ugc_sortorder_ForModeration", 6},
    {"ugc_query_RankedByVote", 0}, {"ugc_query_RankedByPublicationDate", 1},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", 2}, {"ugc_query_RankedByTrend", 3},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", 4},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", 5}, {"ugc_query_RankedByNumTimesReported", 6},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7}, {"ugc_query_NotYetRated", 8},
    {"ugc_query_RankedByTotalVotesAsc", 9}, {"ugc_query_RankedByVotesUp", 10},
    {"ugc_query_RankedByTextSearch", 11},
};

}  // namespace

// Has to run before Code_Constant_Prepare: a game constant whose text is c_red becomes 255 through
// this table, and with neither the row nor a resource of that name it would be kept as the string
// c_red. Going first also lets a game constant of the same name, appended later, hide the
// built-in. Each call appends the whole list again without looking for rows already present, so
// call it once per filled table. After Code_Constant_Free the table and both indexes are empty,
// and a new call starts again at position 0.
void Code_Constant_Init() {
  // The loop takes its length from the array, so a new row is registered with no count to update.
  // In an empty table each row lands at its own place in the list: self at 0, other at 1, all at
  // 2, and Code_Constant_At for 0 then gives self and -1. The first append makes room for 512
  // entries, and the capacity doubles whenever it is full. Going through Code_Constant_Add, and
  // not writing to the array directly, is what enters each name in both indexes; a row missing
  // there could be listed but not found by name.
  for (const BuiltinConstant& c : CONSTANTS) Code_Constant_Add(c.name, c.value);
}
