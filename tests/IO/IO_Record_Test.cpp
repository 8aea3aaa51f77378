// Input recording and playback: a recorded run replays step for step, the
// file grows by one record a step, a short recording hands over to live
// input, damaged or foreign files are refused before the first step; and
// input scripts written as recordings.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Constant.h"
#include "IO/IO_InputTestSupport.h"
#include "InputScript/InputScript.h"
#include "Platform/Console.h"
#include "Session/Session_CommandLine.h"

namespace {

// The keys' flags of the step: d down, p pressed, r released, by code.
std::string KeyFlags() {
  std::string s;
  for (int k = 0; k < 256; ++k) {
    if (IO_KeyDown(k)) s += "d" + std::to_string(k);
    if (IO_KeyPressed(k)) s += "p" + std::to_string(k);
    if (IO_KeyReleased(k)) s += "r" + std::to_string(k);
  }
  return s;
}

// The typing a step sees: keyboard_string, keyboard_lastchar, keyboard_key
// and the key flags.
std::string Typing() {
  return std::string(IO_GetKeyboardString()) + "|" + std::to_string(IO_GetLastChar()) + "|" +
         std::to_string(IO_GetCurrentKey()) + "|" + KeyFlags();
}

// What a step can see, as one text.
std::string Picture() {
  std::string s = std::string(IO_GetKeyboardString()) + "|" + std::to_string(IO_GetLastKey()) + "," +
                  std::to_string(IO_GetCurrentKey()) + "," + std::to_string(IO_GetLastChar()) + "|" + KeyFlags() +
                  "|";
  for (int b = 1; b <= 3; ++b)
    s += std::to_string(IO_MouseButtonDown(b, 0)) + std::to_string(IO_MouseButtonPressed(b, 0)) +
         std::to_string(IO_MouseButtonReleased(b, 0));
  s += "|" + std::to_string(IO_MouseWheelUp(0)) + std::to_string(IO_MouseWheelDown(0)) + "|" +
       std::to_string(IO_DeviceX(0)) + "," + std::to_string(IO_DeviceY(0)) + "|" + std::to_string(IO_GetMouseButton(0)) +
       std::to_string(IO_GetLastButton(0));
  return s;
}

class RecordTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    char dir[] = "/tmp/vx_record_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    InputTest::TearDown();
    std::system(("rm -rf " + m_dir).c_str());
  }
  std::string Path(const char* name) const { return m_dir + "/" + name; }
  static long Size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string m_dir;

  // The recording played from a fresh input state: what each of its first
  // steps sees.
  static std::vector<std::string> PlayBack(const std::string& file, size_t steps,
                                           std::string (*see)() = Picture) {
    const char* why = nullptr;
    IO_ResetInputState();
    EXPECT_TRUE(IO_StartPlayback(file.c_str(), &why)) << why;
    std::vector<std::string> seen;
    for (size_t i = 0; i < steps; ++i) {
      Step();
      seen.push_back(see());
    }
    IO_StopRecording();
    return seen;
  }

  // Six steps of keys, text, buttons, wheel and moves.
  static void Feed(int step) {
    switch (step) {
      case 0: Key(SDL_SCANCODE_D, true); Move(10, 20); break;
      case 1: Text("h\xC3\xA9"); Button(SDL_BUTTON_LEFT, true); break;
      case 2: Key(SDL_SCANCODE_D, false); Key(SDL_SCANCODE_SPACE, true);
              Key(SDL_SCANCODE_SPACE, false); Wheel(1); break;
      case 3: Button(SDL_BUTTON_LEFT, false); Move(-4, 300); break;
      case 4: Key(SDL_SCANCODE_RSHIFT, true); Key(SDL_SCANCODE_BACKSPACE, true); break;
      default: break;
    }
  }
};

}  // namespace

TEST_F(RecordTest, APlayedBackRunSeesEveryStepAsRecorded) {
  const std::string file = Path("run.rec");
  const char* why = nullptr;
  ASSERT_TRUE(IO_StartRecording(file.c_str(), &why));
  std::vector<std::string> recorded;
  for (int step = 0; step < 6; ++step) {
    Feed(step);
    Step();
    recorded.push_back(Picture());
    EXPECT_EQ(Size(file), 16 + 3034L * (step + 1));  // written and flushed every step
  }
  IO_StopRecording();

  // Played back with different live input going on: the recording wins.
  IO_ResetInputState();
  ASSERT_TRUE(IO_StartPlayback(file.c_str(), &why)) << why;
  std::vector<std::string> played;
  for (int step = 0; step < 6; ++step) {
    Key(SDL_SCANCODE_Q, true);
    Move(99, 99);
    Step();
    played.push_back(Picture());
  }
  EXPECT_EQ(played, recorded);
  EXPECT_FALSE(IO_PlayingBack());  // the last record handed over to live input

  // Past the end live input takes over, from the last replayed text on.
  Key(SDL_SCANCODE_Q, false);
  Key(SDL_SCANCODE_Z, true);
  Text("!");
  Step();
  EXPECT_FALSE(IO_PlayingBack());
  EXPECT_TRUE(IO_KeyPressed(90));
  EXPECT_FALSE(IO_KeyPressed(81));  // stale flags of the replay are dropped
  EXPECT_STREQ(IO_GetKeyboardString(), "h!");
  EXPECT_EQ(IO_DeviceX(0), 99);
}

TEST_F(RecordTest, DamagedOrForeignFilesAreRefused) {
  const std::string good = Path("good.rec");
  const char* why = nullptr;
  ASSERT_TRUE(IO_StartRecording(good.c_str(), &why));
  Feed(0);
  Step();
  Step();
  IO_StopRecording();
  const std::string bytes = Read(good);
  ASSERT_EQ(bytes.size(), 16u + 2 * 3034u);

  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  } cases[] = {
      {"text", "step 0\nkey down a\n", "not an input recording"},
      {"empty", "", "not an input recording"},
      {"other version", bytes.substr(0, 8) + std::string("\x02\0\0\0", 4) + bytes.substr(12), "another format"},
      {"cut short", bytes.substr(0, bytes.size() - 100), "cut short"},
      {"flag byte", [&] {
         std::string b = bytes;
         b[16 + 3034 + 2060 + 68] = 7;  // key down of 'D' in step 2
         return b;
       }(), "impossible input"},
      {"unterminated text", [&] {
         std::string b = bytes;
         for (int i = 0; i < 1025; ++i) b[16 + 2 + 2 * i] = 'x';
         return b;
       }(), "impossible input"},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    Write(path, c.content);
    why = nullptr;
    EXPECT_FALSE(IO_StartPlayback(path.c_str(), &why)) << c.name;
    ASSERT_NE(why, nullptr) << c.name;
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_FALSE(IO_PlayingBack());
  }
  EXPECT_FALSE(IO_StartPlayback(Path("missing").c_str(), &why));
  // A recording of no steps is sound: playback ends at once.
  Write(Path("header only"), bytes.substr(0, 16));
  EXPECT_TRUE(IO_StartPlayback(Path("header only").c_str(), &why));
  IO_StopRecording();

  // At start-up a refused file stops the run with a message.
  const std::string bad = Path("text");
  const char* argv[] = {"runner", "-playback", bad.c_str()};
  CommandLine_SetTokens(3, argv);
  CommandLine_Parse();
  std::string console;
  rel_csol.SetCapture(&console);
  EXPECT_FALSE(IO_Init());
  rel_csol.SetCapture(nullptr);
  EXPECT_NE(console.find("Input playback: " + bad + ": not an input recording"), std::string::npos) << console;
  IO_End();
  CommandLine_SetTokens(0, nullptr);
  CommandLine_Parse();
  CommandLine_Free();
}

TEST_F(RecordTest, AnInputScriptBecomesTheRecordingOfItsActions) {
  Code_Constant_Init();
  const std::string file = Path("script.rec");
  std::string error;
  const char* script = R"(# a comment
step 0
  key down right        # held from the first step
  type "a\"b"
step 2
  key up vk_right
  key tap Space
  mouse move 30 40
  mouse click left
  wheel down
step 3
  key down shift
  mouse down right
  set text "é#"
step 5
)";
  ASSERT_TRUE(vxinput::InputScript_Write(script, file, &error)) << error;
  EXPECT_EQ(Size(file), 16 + 3034L * 6);
  const std::vector<std::string> seen = PlayBack(file, 6);
  const std::vector<std::string> want = {
      // Typing presses each character's key (Shift for the quote); the
      // last typed key is held over the step.
      "a\"b|66,66,98|p16r16d39p39p65r65d66p66p160r160p222r222|000000000|00|0,0|00",
      "a\"b|66,0,98|d39r66|000000000|00|0,0|00",
      // Keys type nothing: the last character is still the typed 'b'. A
      // tapped key is held over its step and let go before the next.
      "a\"b|32,32,98|d32p32r39|011000000|01|30,40|01",
      "\xC3\xA9#|160,160,98|d16p16r32d160p160|000110000|00|30,40|22",
      "\xC3\xA9#|160,160,98|d16d160|000100000|00|30,40|22",
      "\xC3\xA9#|160,160,98|d16d160|000100000|00|30,40|22",
  };
  EXPECT_EQ(seen, want);

  struct Bad {
    const char* script;
    const char* message;
  } bad[] = {
      {"key down a\n", "line 1: an action before the first \"step\" line"},
      {"step 1\nkey down nosuchkey\n", "line 2: unknown key \"nosuchkey\""},
      {"step 2\nstep 1\n", "line 2: steps must not go backwards"},
      {"step 0\ntype hello\n", "line 2: a text in double quotes is expected"},
      {"step 0\nmouse click thumb\n", "line 2: a button left, right or middle is expected"},
      {"step 0\njump\n", "line 2: unknown action \"jump\""},
      {"# nothing\n", "line 1: the script has no steps"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(vxinput::InputScript_Write(b.script, Path("bad.rec"), &error)) << b.script;
    EXPECT_EQ(error, b.message);
  }
  Code_Constant_Free();
}

// Typed text under playback: keyboard_string, keyboard_lastchar,
// keyboard_key and the key flags of each replayed step, as a player's
// typing gives them (a typed key is held over its step and let go before
// the next).
TEST_F(RecordTest, TypedTextPlaysBackAsAKeyboardTypesIt) {
  Code_Constant_Init();
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> steps;  // text|last character|keyboard_key|flags
  } cases[] = {
      {"letters", "step 0\n type \"abc\"\nstep 1\n",
       {"abc|99|67|p65r65p66r66d67p67", "abc|99|0|r67"}},
      {"digits", "step 1\n type \"120\"\nstep 2\n",
       {"|0|0|", "120|48|48|d48p48p49r49p50r50", "120|48|0|r48"}},
      {"the same key twice", "step 0\n type \"11\"\nstep 1\n", {"11|49|49|d49p49r49", "11|49|0|r49"}},
      {"backspace", "step 0\n type \"12\"\nstep 1\n key tap backspace\nstep 2\n key tap backspace\n"
                    " key tap backspace\nstep 3\n",
       {"12|50|50|p49r49d50p50", "1|8|8|d8p8r50", "|8|8|d8p8r8", "|8|0|r8"}},
      {"shift for capitals and symbols", "step 0\n type \"aB!\"\nstep 1\n",
       {"aB!|33|49|d16p16d49p49p65r65p66r66d160p160", "aB!|33|0|r16r49r160"}},
      {"shift held by the script stays down", "step 0\n key down shift\n type \"A\"\nstep 1\nstep 2\n key up shift\n",
       {"A|65|65|d16p16d65p65d160p160", "A|65|160|d16r65d160", "A|65|0|r16r160"}},
      {"enter after the text", "step 0\n type \"7\"\nstep 1\n key tap enter\nstep 2\n",
       {"7|55|55|d55p55", "7|13|13|d13p13r55", "7|13|0|r13"}},
      {"a character no key types", "step 0\n type \"\xC3\xA9\"\nstep 1\n", {"\xC3\xA9|233|0|", "\xC3\xA9|233|0|"}},
      {"a key tapped for it", "step 0\n key tap b\n type \"\xC3\xA9\"\nstep 1\n",
       {"\xC3\xA9|233|66|d66p66", "\xC3\xA9|233|0|r66"}},
      {"a line end is the Enter key", "step 0\n type \"4\\n\"\nstep 1\n", {"4|13|13|d13p13p52r52", "4|13|0|r13"}},
  };
  for (const Case& c : cases) {
    const std::string file = Path("typing.rec");
    std::string error;
    ASSERT_TRUE(vxinput::InputScript_Write(c.script, file, &error)) << c.name << ": " << error;
    EXPECT_EQ(PlayBack(file, c.steps.size(), Typing), c.steps) << c.name;
  }
  Code_Constant_Free();
}

// The same typing live, as the window gets it from a keyboard (each key
// down, its text, the key up in the next frame), and from a script: every
// step sees the same.
TEST_F(RecordTest, AScriptTypesAsTheLiveKeyboardDoes) {
  Code_Constant_Init();
  const std::string file = Path("typed.rec");
  std::string error;
  ASSERT_TRUE(vxinput::InputScript_Write("step 0\n type \"a\"\nstep 1\n type \"B\"\nstep 2\n key tap backspace\n"
                                         "step 3\n type \"3\"\nstep 4\n key tap enter\nstep 5\n",
                                         file, &error))
      << error;
  Code_Constant_Free();
  std::vector<std::string> live;
  for (int step = 0; step < 6; ++step) {
    switch (step) {
      case 0: Key(SDL_SCANCODE_A, true); Text("a"); break;
      case 1:
        Key(SDL_SCANCODE_A, false);
        Key(SDL_SCANCODE_LSHIFT, true);
        Key(SDL_SCANCODE_B, true);
        Text("B");
        break;
      case 2:
        Key(SDL_SCANCODE_B, false);
        Key(SDL_SCANCODE_LSHIFT, false);
        Key(SDL_SCANCODE_BACKSPACE, true);
        break;
      case 3: Key(SDL_SCANCODE_BACKSPACE, false); Key(SDL_SCANCODE_3, true); Text("3"); break;
      case 4: Key(SDL_SCANCODE_3, false); Key(SDL_SCANCODE_RETURN, true); break;
      default: Key(SDL_SCANCODE_RETURN, false); break;
    }
    Step();
    live.push_back(Picture());
  }
  EXPECT_EQ(live[4], "a3|13,13,13|d13p13r51|000000000|00|0,0|00");
  EXPECT_EQ(PlayBack(file, live.size()), live);
}
