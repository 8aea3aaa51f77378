// The 3D model's commands, its text file and its recordings (no device:
// recordings are checked through their vertices).
#include "Graphics/Graphics_3D_Model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_API_Recorder.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

// Checks how a model stores commands, writes and reads them as text, and turns them into vertex
// recordings when drawn. Each test starts with one empty model, fills it through Add or Read, then
// inspects the stored commands, the saved text or the recordings that Model3D_Draw leaves behind.
// Console output is captured in a string so that refusals can be checked by their message. The
// capture points at a member of the fixture, so TearDown must detach it before the fixture is
// destroyed.
class ModelTest : public testing::Test {
 protected:
  void SetUp() override {
    rel_csol.SetEchoToStdout(false);
    rel_csol.SetCapture(&log);
    Draw_Reset();
    model = Model3D_Create();
  }
  void TearDown() override {
    Model3D_FreeAll();
    rel_csol.SetCapture(nullptr);
    rel_csol.SetEchoToStdout(true);
  }
  // The kind's slot letters decide how each number is stored: c, b and n as integers, others as
  // floats. Values left out stay zero. Pass no more values than the kind has slots, since neither
  // the letters nor the array are bounds checked here.
  void Add(int kind, std::initializer_list<double> values) {
    const char* slots = Model3D_Slots(kind);
    Model3DValue v[MODEL3D_VALUES] = {};
    int i = 0;
    for (double d : values) {
      const char s = slots[i];
      if (s == 'c' || s == 'b' || s == 'n') v[i].i = static_cast<int32_t>(d);
      else v[i].f = static_cast<float>(d);
      ++i;
    }
    Model3D_AddCommand(model, kind, v);
  }
  // The writer hands over a buffer that the caller frees; a null result becomes an empty string
  // because size starts at zero.
  std::string Text() {
    size_t size = 0;
    char* text = Model3D_Write(model, &size);
    std::string out(text ? text : "", size);
    MEM_FREE(text);
    return out;
  }
  bool Read(const std::string& text) {
    return Model3D_Read(model, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // The reference points into the model's own list, so don't hold it across a Read or Clear, and
  // check the count before indexing.
  const Model3DCommand& Command(int i) { return *Model3D_Get(model)->commands[i]; }

  std::string log;
  int model = -1;
};

TEST_F(ModelTest, SavedTextIsByteExact) {
  Add(10, {1, 2, 3, 40.5, -5, 6, 1, 2});
  Add(3, {0.25, 0, 0, 255, 0.5});
  Add(11, {0, 0, 0, 10, 10, 20, 1, 1, 1, 24});
  // After the header and the count, a line holds the kind and ten values, each 11 columns wide
  // with four decimals. Unused values are written as zero, and integer slots such as the colour
  // 255 look like floats.
  const std::string expected =
      "100\n3\n"
      "10     1.0000     2.0000     3.0000    40.5000    -5.0000     6.0000     1.0000     2.0000     0.0000     0.0000\n"
      "3     0.2500     0.0000     0.0000   255.0000     0.5000     0.0000     0.0000     0.0000     0.0000     0.0000\n"
      "11     0.0000     0.0000     0.0000    10.0000    10.0000    20.0000     1.0000     1.0000     1.0000    24.0000\n";
  EXPECT_EQ(Text(), expected);
}

TEST_F(ModelTest, RoundTripKeepsIntegerFields) {
  Add(0, {4});
  // 16777215 is 2^24 - 1, which a float still holds exactly, so the colour survives being written
  // as a decimal number.
  Add(9, {1, 2, 3, 0, 0, 1, 0.5, 0.5, 16777215, 0.75});
  Add(12, {0, 0, 0, 1, 1, 1, 2, 3, 1, 128});
  Add(13, {0, 0, 0, 1, 1, 1, 2, 3, 7});
  Add(1, {});
  const std::string text = Text();
  ASSERT_TRUE(Read(text));
  // Five and not ten: reading replaces the commands already there.
  ASSERT_EQ(Model3D_Get(model)->count, 5);
  EXPECT_EQ(Command(0).values[0].f, 4.0f);
  EXPECT_EQ(Command(1).values[8].i, 16777215);
  EXPECT_EQ(Command(1).values[9].f, 0.75f);
  EXPECT_EQ(Command(2).values[8].i, 1);
  EXPECT_EQ(Command(2).values[9].i, 128);
  EXPECT_EQ(Command(3).values[8].i, 7);
  EXPECT_EQ(Command(4).kind, 1);
  EXPECT_EQ(Text(), text);
}

TEST_F(ModelTest, HeaderLineDecides) {
  struct Case {
    const char* text;
    bool loads;
    int count;
  } cases[] = {
      {"100\r\n1\r\n2 1 2 3\r\n", true, 1},
      {"100\n1\n2 1 2 3", true, 1},  // no final line feed
      {"\n\n100\n0\n", true, 0},
      {"101\n1\n2 1 2 3\n", false, 0},
      {"1000\n1\n2 1 2 3\n", false, 0},
      {"", false, 0},
      {"100", true, 0},
  };
  for (const Case& c : cases) {
    // Gives the model something to lose, so a count of 0 shows that a refused text empties it too,
    // and a count of 1 that a good one replaces rather than appends.
    Add(2, {9, 9, 9});
    EXPECT_EQ(Read(c.text), c.loads) << c.text;
    EXPECT_EQ(Model3D_Get(model)->count, c.count) << c.text;
  }
}

TEST_F(ModelTest, MissingValuesCarryOverFromTheLineBefore) {
  ASSERT_TRUE(Read("100\n3\n9 1 2 3 4 5 6 7 8 255 10\n2 5 6 7\n7 1\n"));
  ASSERT_EQ(Model3D_Get(model)->count, 3);
  // The second line gives only 5 6 7, so places 4 to 10 keep the first line's values. Its 255 was
  // an integer colour in kind 9 but is the float 255 here, so the carry works on numbers, not on
  // their stored form.
  const float second[10] = {5, 6, 7, 4, 5, 6, 7, 8, 255, 10};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Command(1).values[i].f, second[i]) << i;
  // Kind 7 reads its seventh value as its colour: the carried 7.0 becomes the integer 7.
  EXPECT_EQ(Command(2).values[0].f, 1.0f);
  EXPECT_EQ(Command(2).values[6].i, 7);
}

TEST_F(ModelTest, CountsThatDoNotFitAreRefused) {
  // The first count is far beyond what the text could hold; the second promises three commands and
  // gives two, and the two good ones are dropped as well.
  for (const char* text : {"100\n2000000000\n2 1 2 3\n", "100\n3\n2 1 2 3\n2 1 2 3\n"}) {
    log.clear();
    EXPECT_FALSE(Read(text)) << text;
    EXPECT_EQ(Model3D_Get(model)->count, 0) << text;
    EXPECT_NE(log.find("d3d_model_load"), std::string::npos) << log;
  }
}

TEST_F(ModelTest, LineReaderSkipsRunsOfTerminators) {
  // The explicit length keeps the embedded zero byte, at which a plain string literal would stop.
  const std::string data("ab\r\n\0\ncd", 8);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  size_t at = 0;
  // Just enough for two characters and the terminator, so a full line has to fit exactly.
  char line[3];
  ASSERT_TRUE(Model3D_ReadLine(bytes, data.size(), &at, line, sizeof line));
  EXPECT_STREQ(line, "ab");
  ASSERT_TRUE(Model3D_ReadLine(bytes, data.size(), &at, line, sizeof line));
  EXPECT_STREQ(line, "cd");
  EXPECT_FALSE(Model3D_ReadLine(bytes, data.size(), &at, line, sizeof line));
}

TEST_F(ModelTest, OneRecordingPerTexture) {
  Add(0, {4});
  Add(2, {0, 0, 0});
  Add(2, {1, 0, 0});
  Add(2, {0, 1, 0});
  Add(1, {});
  Model3D_Draw(model, 0, 0, 0, 5);
  Model3D_Draw(model, 0, 0, 0, 6);
  Model3D_Draw(model, 0, 0, 0, 5);
  // The third draw finds the recording made for texture 5 again.
  EXPECT_EQ(Model3D_Get(model)->recordingCount, 2);
  // A vertex added later reaches a new texture's recording only.
  Add(0, {4});
  Add(2, {0, 0, 1});
  Add(2, {1, 0, 1});
  Add(2, {0, 1, 1});
  Add(1, {});
  Model3D_Draw(model, 0, 0, 0, 5);
  Model3D_Draw(model, 0, 0, 0, -1);
  // New recordings go to the end of the list: texture 5 still has its one triangle of 3 vertices,
  // and -1, third in line, has both with 6.
  const GraphicsRecorder* a = Model3D_Get(model)->recordings;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->next, nullptr);
  ASSERT_NE(a->next->next, nullptr);
  EXPECT_EQ(a->counts[RECORDER_TRIANGLES], 3);
  EXPECT_EQ(a->next->next->counts[RECORDER_TRIANGLES], 6);
  Model3D_Clear(model);
  EXPECT_EQ(Model3D_Get(model)->recordingCount, 0);
}

TEST_F(ModelTest, RecolourTouchesOnlyVerticesOfTheDrawColour) {
  Add(0, {4});
  Add(2, {0, 0, 0});
  Add(3, {1, 0, 0, 0x0000FF, 1});  // explicit red
  Add(2, {0, 1, 0});
  Add(1, {});
  Draw_SetColour(0xFFFFFF);
  Model3D_Draw(model, 0, 0, 0, -1);
  const GraphicsRecorder* r = Model3D_Get(model)->recordings;
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->counts[RECORDER_TRIANGLES], 3);
  // The lowest bit tells the two sorts of vertex apart. White 0xFFFFFFFF has it cleared to follow
  // the draw colour, while explicit red 0xFFFF0000 has it set, so an explicit colour equal to the
  // draw colour is not recoloured with it.
  EXPECT_EQ(r->colourMark, 0xFFFFFFFEu);
  EXPECT_EQ(r->vertices[RECORDER_TRIANGLES][0].colour, 0xFFFFFFFEu);
  EXPECT_EQ(r->vertices[RECORDER_TRIANGLES][1].colour, 0xFFFF0001u);  // lowest bit set: its own colour

  Draw_SetColour(0x00FF00);
  Model3D_Draw(model, 0, 0, 0, -1);
  // The vertices are recoloured in place, so no second recording appears and r stays valid.
  EXPECT_EQ(Model3D_Get(model)->recordingCount, 1);
  EXPECT_EQ(r->colourMark, 0xFF00FF00u);
  EXPECT_EQ(r->vertices[RECORDER_TRIANGLES][0].colour, 0xFF00FF00u);
  EXPECT_EQ(r->vertices[RECORDER_TRIANGLES][1].colour, 0xFFFF0001u);
  EXPECT_EQ(r->vertices[RECORDER_TRIANGLES][2].colour, 0xFF00FF00u);
}

TEST_F(ModelTest, ShapesAndStripsRecordAsLists) {
  Add(10, {0, 0, 0, 1, 1, 1, 1, 1});
  Add(11, {0, 0, 0, 1, 1, 1, 1, 1, 1, 2});  // steps below 3 become 3
  Add(0, {5});
  // The second coordinate alternates 0 and 1, so the strip's triangles have an area.
  for (int i = 0; i < 5; ++i) Add(2, {static_cast<double>(i), static_cast<double>(i & 1), 0});
  Add(1, {});
  Add(0, {3});
  for (int i = 0; i < 3; ++i) Add(2, {static_cast<double>(i), 0, 0});
  Add(1, {});
  Model3D_Draw(model, 0, 0, 0, -1);
  const GraphicsRecorder* r = Model3D_Get(model)->recordings;
  ASSERT_NE(r, nullptr);
  // Block 36; closed cylinder of 3 steps: 3 x (2 sides + 2 caps) x 3; strip of 5: 3 triangles.
  EXPECT_EQ(r->counts[RECORDER_TRIANGLES], 36 + 36 + 9);
  // A line strip of 3 points gives 2 segments, stored as 2 x 2 vertices.
  EXPECT_EQ(r->counts[RECORDER_LINES], 4);
}

TEST_F(ModelTest, MissingModelsAreIgnored) {
  Model3DValue v[MODEL3D_VALUES] = {};
  Model3D_AddCommand(model + 1, 2, v);
  // The model exists here but kind 16 is not a command, so the count stays at zero.
  Model3D_AddCommand(model, 16, v);
  EXPECT_EQ(Model3D_Get(model)->count, 0);
  size_t size = 0;
  EXPECT_EQ(Model3D_Write(model + 1, &size), nullptr);
  Model3D_Destroy(model);
  EXPECT_EQ(Model3D_Get(model), nullptr);
  EXPECT_EQ(Model3D_Create(), model);  // the lowest empty slot
}

}  // namespace
