// Memory-held file streams: opening modes, the byte-order mark, line ends,
// the end marker and write-back on close.
#include "IO/LoadSave_Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IO/IO_Sandbox.h"

namespace {

class FileStream : public ::testing::Test {
 protected:
  Sandbox box;
  // Takes the whole buffer by its size, whatever the stream's position, so zero bytes inside it
  // are kept.
  std::string Contents(LoadSaveStream* s) { return std::string(reinterpret_cast<char*>(s->data), s->size); }
};

TEST_F(FileStream, ByteOrderMarkIsSkippedInTextModeOnly) {
  Sandbox::Write(box.game + "/bom.txt", "\xEF\xBB\xBFhi");
  LoadSaveStream* t = LoadSave_fopen((box.game + "/bom.txt").c_str(), "rt");
  LoadSaveStream* b = LoadSave_fopen((box.game + "/bom.txt").c_str(), "rb");
  ASSERT_TRUE(t && b);
  // The mark is skipped by starting at position 3; positions still count from the file's first
  // byte.
  EXPECT_EQ(LoadSave_ftell(t), 3);
  EXPECT_EQ(LoadSave_fgetc(t), 'h');
  EXPECT_EQ(LoadSave_ftell(b), 0);
  EXPECT_EQ(LoadSave_fgetc(b), 0xEF);
  LoadSave_fclose(t);
  LoadSave_fclose(b);
  // A file of only the mark is not skipped (it must be longer than 2 bytes).
  Sandbox::Write(box.game + "/two.txt", "\xEF\xBB");
  LoadSaveStream* two = LoadSave_fopen((box.game + "/two.txt").c_str(), "rt");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(LoadSave_ftell(two), 0);
  LoadSave_fclose(two);
}

TEST_F(FileStream, PutsWritesBareLineFeedsAsCarriageReturnLineFeed) {
  // A line feed gains a carriage return only when none stands right before it. In "\r\n\n" the
  // first is left alone and the second, which follows a line feed, is expanded, giving four bytes.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"a\r\nb", "a\r\nb"}, {"\na", "\r\na"}, {"a\nb\n", "a\r\nb\r\n"}, {"\r\n\n", "\r\n\r\n"}, {"", ""}};
  for (const Case& c : cases) {
    LoadSaveStream* s = LoadSave_OpenMemory(nullptr, 0, true);
    // The result counts the bytes written after expansion: "\na" is two characters but returns 3.
    EXPECT_EQ(LoadSave_fputs(s, c.in), std::string(c.out).size());
    EXPECT_EQ(Contents(s), c.out) << c.in;
    LoadSave_fclose(s);
  }
}

TEST_F(FileStream, EndMarkerAndEndOfLine) {
  LoadSaveStream* s = LoadSave_OpenMemory("a\r", 2, false);
  EXPECT_FALSE(LoadSave_feoln(s));
  EXPECT_EQ(LoadSave_fgetc(s), 'a');
  // The end of line is seen by looking at the next byte without consuming it, so the carriage
  // return is still there to read.
  EXPECT_TRUE(LoadSave_feoln(s));
  EXPECT_FALSE(LoadSave_feof(s));
  EXPECT_EQ(LoadSave_fgetc(s), '\r');
  // Unlike C's feof, this turns true as soon as the last byte is read, with no failed read needed
  // first.
  EXPECT_TRUE(LoadSave_feof(s));
  // Past the end the result is 0xFF, which a real byte can also be, so only the end marker tells
  // the two apart.
  EXPECT_EQ(LoadSave_fgetc(s), 0xFF);
  EXPECT_EQ(LoadSave_fgetc(s), 0xFF);
  EXPECT_EQ(LoadSave_ftell(s), 4);  // the position still moves on
  EXPECT_TRUE(LoadSave_feof(s));
  EXPECT_TRUE(LoadSave_feoln(s));
  LoadSave_fclose(s);
}

TEST_F(FileStream, SeekRules) {
  LoadSaveStream* s = LoadSave_OpenMemory("0123456789", 10, false);
  // Seeking from the end counts backwards, 10 - 3 = 7, where C would want a negative offset. The
  // result is the new position, and targets below zero stop at 0.
  EXPECT_EQ(LoadSave_fseek(s, 3, 2), 7);
  EXPECT_EQ(LoadSave_fseek(s, 50, 2), 0);
  EXPECT_EQ(LoadSave_fseek(s, -5, 0), 0);
  EXPECT_EQ(LoadSave_fseek(s, 4, 0), 4);
  EXPECT_EQ(LoadSave_fseek(s, -9, 1), 0);
  EXPECT_EQ(LoadSave_fseek(s, 2, 1), 2);
  EXPECT_EQ(LoadSave_fseek(s, 5, 9), 2);  // another whence moves nothing
  LoadSave_fclose(s);
}

TEST_F(FileStream, ReadRealNeverReadsPastTheEnd) {
  // The count covers the number alone while the position also includes leading blanks: "  12.5"
  // uses 4 characters and ends at 6. Blanks are passed even when no number follows, and an
  // exponent without digits is left unread, so "1e" gives 1 and stops at 1.
  struct Case {
    const char* text;
    double value;
    size_t used;
    int64_t position;
  } cases[] = {
      {"  12.5", 12.5, 4, 6}, {"\t-3e2x", -300, 4, 5}, {"abc", 0, 0, 0}, {"   ", 0, 0, 3}, {"7\r\n8", 7, 1, 1},
      {"1e", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadSaveStream* s = LoadSave_OpenMemory(c.text, std::strlen(c.text), true);
    // Starting from -1 shows that the value is set to 0 even when no number is found.
    double d = -1;
    EXPECT_EQ(LoadSave_ReadReal(s, &d), c.used);
    EXPECT_EQ(d, c.value);
    EXPECT_EQ(LoadSave_ftell(s), c.position);
    LoadSave_fclose(s);
  }
}

TEST_F(FileStream, OpeningModes) {
  std::string path = box.save + "/m.bin";
  EXPECT_EQ(LoadSave_fopen(path.c_str(), "r"), nullptr);   // missing
  EXPECT_EQ(LoadSave_fopen(path.c_str(), "rt"), nullptr);
  EXPECT_EQ(LoadSave_fopen("", "w"), nullptr);

  // Missing with "a+": an empty writable stream; the file appears on close.
  LoadSaveStream* a = LoadSave_fopen(path.c_str(), "a+");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 0u);
  LoadSave_fwrite("abc", 1, 3, a);
  EXPECT_FALSE(Sandbox::Exists(path));  // nothing on disk until the close
  EXPECT_TRUE(LoadSave_fclose(a));
  EXPECT_EQ(Sandbox::Read(path), "abc");

  // "a" reads the bytes and continues at the end.
  a = LoadSave_fopen(path.c_str(), "a");
  EXPECT_EQ(LoadSave_ftell(a), 3);
  LoadSave_fwrite("d", 1, 1, a);
  LoadSave_fclose(a);
  EXPECT_EQ(Sandbox::Read(path), "abcd");

  // "r+" overwrites in place; "wb+" starts empty whatever is there.
  LoadSaveStream* rw = LoadSave_fopen(path.c_str(), "r+");
  // The stream starts at position 0 with the old bytes loaded, so one write replaces the 'a' of
  // "abcd" and leaves the rest.
  LoadSave_fwrite("X", 1, 1, rw);
  LoadSave_fclose(rw);
  EXPECT_EQ(Sandbox::Read(path), "Xbcd");
  LoadSaveStream* w = LoadSave_fopen(path.c_str(), "wb+");
  EXPECT_EQ(w->size, 0u);
  // Nothing was written to this stream, yet closing it still empties the file.
  LoadSave_fclose(w);
  EXPECT_EQ(Sandbox::Read(path), "");

  // A read-only stream never writes back.
  Sandbox::Write(path, "keep");
  LoadSaveStream* r = LoadSave_fopen(path.c_str(), "rb");
  LoadSave_fwrite("zz", 1, 2, r);
  LoadSave_fclose(r);
  EXPECT_EQ(Sandbox::Read(path), "keep");
}

TEST_F(FileStream, WritingPastTheEndFillsTheGapWithZeros) {
  LoadSaveStream* s = LoadSave_fopen((box.save + "/gap.bin").c_str(), "wb");
  LoadSave_fwrite("ab", 1, 2, s);
  // Seeking beyond the two bytes is allowed and does not grow the stream; the later write at 5
  // does, making the size 6 with zeros at 2 to 4.
  LoadSave_fseek(s, 5, 0);
  char buf[4];
  EXPECT_EQ(LoadSave_fread(buf, 1, 4, s), 0u);  // nothing to read past the end
  LoadSave_fwrite("z", 1, 1, s);
  // The explicit length is needed because a string built from the bare literal would end at its
  // first zero.
  EXPECT_EQ(Contents(s), std::string("ab\0\0\0z", 6));
  LoadSave_fseek(s, 1, 0);
  EXPECT_EQ(LoadSave_fread(buf, 1, 4, s), 4u);
  EXPECT_EQ(std::string(buf, 4), std::string("b\0\0\0", 4));
  EXPECT_TRUE(LoadSave_fclose(s));
  EXPECT_EQ(Sandbox::Read(box.save + "/gap.bin"), std::string("ab\0\0\0z", 6));
}

TEST_F(FileStream, RawWriteUsesTheNameAsGiven) {
  std::string path = box.root + "/raw.sav";
  // The bytes reach the disk without a stream or a close, in a folder outside both the save area
  // and the game folder.
  EXPECT_TRUE(LoadSave_WriteFileRaw(path.c_str(), "raw", 3));
  EXPECT_EQ(Sandbox::Read(path), "raw");
  // Missing parent folders are not created; the write reports failure instead.
  EXPECT_FALSE(LoadSave_WriteFileRaw((box.root + "/no/such/folder/x").c_str(), "x", 1));
}

}  // namespace
