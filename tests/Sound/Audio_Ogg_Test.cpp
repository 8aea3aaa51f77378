// Whole-stream Ogg Vorbis decoding.
#include "Sound/Audio_Ogg.h"

#include "Sound_TestSupport.h"

namespace {

TEST(AudioOgg, DecodesMonoStereoAndMixesMoreChannelsDownToTwo) {
  const struct {
    const char* file;
    int32_t channels;
  } cases[] = {{"tone_mono.ogg", 1}, {"tone_stereo.ogg", 2}, {"tone_3ch.ogg", 2}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = ReadTestFile(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    OggPcm pcm;
    ASSERT_TRUE(Ogg_Decode(bytes.data(), bytes.size(), &pcm)) << c.file;
    EXPECT_EQ(pcm.channels, c.channels) << c.file;
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.samples.size(), size_t(11025) * size_t(c.channels)) << c.file;
    int peak = 0;
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 12000) << c.file;
    EXPECT_LT(peak, 20000) << c.file;
    int32_t rate = 0, channels = 0;
    int64_t samples = 0;
    ASSERT_TRUE(Ogg_ReadInfo(bytes.data(), bytes.size(), &rate, &channels, &samples));
    EXPECT_EQ(samples, 11025);
  }
}

TEST(AudioOgg, DamagedStreamsAreRefused) {
  std::vector<uint8_t> bytes = ReadTestFile("tone_mono.ogg");
  OggPcm pcm;
  EXPECT_FALSE(Ogg_Decode(nullptr, 0, &pcm));
  const uint8_t junk[] = {'O', 'g', 'g', 'S', 0, 1, 2, 3};
  EXPECT_FALSE(Ogg_Decode(junk, sizeof junk, &pcm));
  EXPECT_FALSE(Ogg_Decode(bytes.data(), 200, &pcm)) << "headers cut short";
  // Cut after the headers: the stated length is gone, the data decides.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 2 / 3));
  if (Ogg_Decode(cut.data(), cut.size(), &pcm)) {
    EXPECT_LT(pcm.samples.size(), 11025u);
  }
  for (size_t i = 100; i < bytes.size(); i += 97) bytes[i] ^= 0x5A;  // damage all over
  Ogg_Decode(bytes.data(), bytes.size(), &pcm);                      // must not crash
}

}  // namespace

namespace {

class AudioOggLoadTest : public AudioFixture {};

// A sound decoded at load names its file as it decodes and says why one does
// not open.
TEST_F(AudioOggLoadTest, DecodingAtLoadNamesTheSoundsFile) {
  const std::vector<uint8_t> tone = ReadTestFile("tone_stereo.ogg");
  const std::vector<uint8_t> junk = {'O', 'g', 'g', 'S', 0, 1, 2, 3, 4, 5, 6, 7};
  const struct {
    const std::vector<uint8_t>* image;
    const char* file;
    bool buffer;
    std::string text;
  } cases[] = {
      {&tone, "tone.ogg", true, "Decoding ogg tone.ogg ...\n"},
      {&junk, "junk.ogg", false, "Decoding ogg junk.ogg ...\nError " + std::to_string(OV_ENOTVORBIS) +
                                     " opening ogg stream for junk.ogg\n"},
  };
  for (const auto& c : cases) {
    const int32_t h = AddSound(*c.image, "snd");
    AudioSound* s = Audio_GetSound(h);
    s->decodeAtLoad = true;
    s->fileName = String_Duplicate(c.file);
    ConsoleCapture console;
    s->Prepare(0);
    EXPECT_EQ(s->alBuffer > 0, c.buffer) << c.file;
    EXPECT_EQ(ConsoleCapture::Text(), c.text);
  }
}

}  // namespace
