// Whole-stream Ogg Vorbis decoding.
#include "Sound/Audio_Ogg.h"

#include <algorithm>
#include <cstring>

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

// The audio pages of an Ogg image: their offsets and the frame count each
// one ends at (its granule position), read from the page headers.
struct OggPage {
  size_t at;
  int64_t granule;
};
std::vector<OggPage> AudioPages(const std::vector<uint8_t>& bytes) {
  std::vector<OggPage> pages;
  for (size_t i = 0; i + 27 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], "OggS", 4) != 0) continue;
    int64_t granule = 0;
    std::memcpy(&granule, &bytes[i + 6], 8);
    if (granule > 0) pages.push_back({i, granule});
  }
  return pages;
}

// A stream damaged half way keeps what was decoded before the damage: its
// first half plays.
TEST(AudioOgg, AStreamDamagedHalfWayKeepsItsFirstHalf) {
  std::vector<uint8_t> bytes = ReadTestFile("tone_long.ogg");  // 2 s of mono 22050 Hz, a page every 8 packets
  OggPcm whole;
  ASSERT_TRUE(Ogg_Decode(bytes.data(), bytes.size(), &whole));
  ASSERT_EQ(whole.samples.size(), 44100u);
  const std::vector<OggPage> pages = AudioPages(bytes);
  ASSERT_GE(pages.size(), 8u);
  const size_t hit = pages.size() / 2;
  bytes[pages[hit].at + 40] ^= 0x5A;  // inside the page: its checksum fails
  OggPcm pcm;
  OggDecodeReport report;
  ASSERT_TRUE(Ogg_Decode(bytes.data(), bytes.size(), &pcm, &report));
  EXPECT_NE(report.readError, 0);
  EXPECT_EQ(report.expectedBytes, 88200);
  EXPECT_LE(int64_t(pcm.samples.size()), pages[hit - 1].granule) << "nothing after the damage";
  EXPECT_GE(int64_t(pcm.samples.size()), pages[hit - 2].granule) << "everything before it";
  EXPECT_TRUE(std::equal(pcm.samples.begin(), pcm.samples.end(), whole.samples.begin()));
}

}  // namespace

namespace {

class AudioOggLoadTest : public AudioFixture {};

// Decoded at load, the damaged stream becomes a buffer of its first part,
// with the error and the size on the debug console.
TEST_F(AudioOggLoadTest, ADamagedStreamBecomesABufferOfItsFirstPart) {
  std::vector<uint8_t> bytes = ReadTestFile("tone_long.ogg");
  const std::vector<OggPage> pages = AudioPages(bytes);
  ASSERT_GE(pages.size(), 8u);
  const size_t hit = pages.size() / 2;
  bytes[pages[hit].at + 40] ^= 0x5A;
  ConsoleCapture console;
  const ALuint buffer = DecompressOgg(bytes.data(), bytes.size(), "long.ogg");
  ASSERT_NE(buffer, 0u) << ConsoleCapture::Text();
  ALint size = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  EXPECT_GT(size, 0);
  EXPECT_LE(size, pages[hit - 1].granule * 2);
  const std::string text = ConsoleCapture::Text();
  EXPECT_NE(text.find("ov_read error: "), std::string::npos) << text;
  EXPECT_NE(text.find("Ogg unexpected decompressed size: " + std::to_string(size) + " (expected: 88200)\n"),
            std::string::npos)
      << text;
  alDeleteBuffers(1, &buffer);
}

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
