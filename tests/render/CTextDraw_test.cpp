/*
 * Checks how axis numbers turn into text and how text reaches the picture through OpenGL display
 * lists. The formatting tests call free functions on their own. The drawing tests set a font
 * height, a raster position and a text on an object, have it build its lists in an offscreen
 * context, draw, and count dark pixels. One kind of object keeps a block of 256 lists, the other a
 * list per character; objects with like font settings share lists, so the tests also follow who
 * releases them.
 */
#include "render/CTextDraw.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/offscreen/OffscreenGlContext.h"

namespace {

// One call of FormatAxisNumber with its exact result; the figures may be zero or negative, which
// the function has to accept.
struct NumberCase {
  int type;
  double value;
  int figures;
  const char* text;
};

// Type 0 picks the form by magnitude: 12.5 gets two decimals and 150 gets one, which keeps four
// digits, while 1000 and 0.005 switch to an exponent. Type 1 prints a whole number, type 2 fixed
// decimals and type 3 an exponent. An unknown type such as 7 or -1 gives an empty text.
TEST(FormatAxisNumber, PrintsByTypeAndFigures) {
  // Edge rows: 1e-101 prints as zero, 2.5 rounds to the even neighbour 2, and -4 figures act as
  // none. Type 0 with 0 figures still prints three decimals.
  const NumberCase cases[] = {
      {0, 0.0, 3, "0.000"},       {0, 5.0, 3, "5.000"},         {0, 12.5, 3, "12.50"},
      {0, 150.0, 3, "150.0"},     {0, 999.0, 3, "999.0"},       {0, 1000.0, 3, "1.000e+3"},
      {0, 0.005, 3, "5.000e-3"},  {0, -0.005, 3, "-5.000e-3"},  {0, 1e-101, 3, "0.000"},
      {0, 1234567.0, 0, "1.235e+6"},
      {1, -2.9995, 3, "-3"},      {1, 2.4, 3, "2"},             {1, 2.5, 3, "2"},
      {1, 2.9995, 3, "3"},        {1, 0.0, 3, "0"},
      {2, 3.14159, -4, "3"},      {2, 1.5, 2, "1.50"},          {3, 12345.0, 2, "1.23e+4"},
      {3, 0.0, 1, "0.0e+0"},      {7, 1.0, 3, ""},              {-1, 1.0, 3, ""},
  };
  for (const NumberCase& c : cases)
    EXPECT_EQ(FormatAxisNumber(c.type, c.value, c.figures), c.text) << c.type << " " << c.value << " " << c.figures;
  // Figures above 100 print 100.
  EXPECT_EQ(FormatAxisNumber(2, 1.0, 200), "1." + std::string(100, '0'));
}

TEST(FormatAxisNumber, HugeAndNonFiniteValuesNeverOverrunOrOverflow) {
  // 1e300 with 100 figures needs far more than a 128-byte buffer.
  const std::string wide = FormatAxisNumber(2, 1e300, 100);
  // 1e300 has 301 digits before the point; the point and 100 decimals bring the text to 402
  // characters.
  EXPECT_EQ(wide.size(), 301u + 1 + 100);
  EXPECT_EQ(wide.substr(0, 2), "10");
  // The integer form saturates at the int range.
  EXPECT_EQ(FormatAxisNumber(1, 1e30, 3), "9223372036854775807");
  EXPECT_EQ(FormatAxisNumber(1, -1e30, 3), "-9223372036854775808");
  // Integers past the 32-bit range print whole, not saturated there.
  EXPECT_EQ(FormatAxisNumber(1, 5e9, 3), "5000000000");
  EXPECT_EQ(FormatAxisNumber(1, -123456789012.4, 3), "-123456789012");
  // Doubles just below 2^63 lie 1024 apart, so this is 2^63 - 1024, the largest one under the
  // limit. It must print exactly and not as the saturated value.
  EXPECT_EQ(FormatAxisNumber(1, 9.2233720368547748e18, 3), "9223372036854774784");
  // NaN has no integer form and prints as 0 in type 1, whereas types 0 and 3 print infinities by
  // name.
  EXPECT_EQ(FormatAxisNumber(1, std::numeric_limits<double>::quiet_NaN(), 3), "0");
  EXPECT_EQ(FormatAxisNumber(0, std::numeric_limits<double>::infinity(), 3), "inf");
  EXPECT_EQ(FormatAxisNumber(3, -std::numeric_limits<double>::infinity(), 3), "-inf");
}

// The result carries a signed exponent without padding. A bare "2e" counts as exponent 0, an
// exponent too large for an int stops at 2147483647, and a text without an 'e' comes back
// unchanged.
TEST(TidyExponent, DropsLeadingZerosOfTheExponent) {
  EXPECT_EQ(TidyExponent("1.235e+03"), "1.235e+3");
  EXPECT_EQ(TidyExponent("5.000e-07"), "5.000e-7");
  EXPECT_EQ(TidyExponent("1e5e+010"), "1e5e+10");  // the last 'e' counts
  EXPECT_EQ(TidyExponent("12.5"), "12.5");
  EXPECT_EQ(TidyExponent("2e"), "2e+0");
  EXPECT_EQ(TidyExponent("1e+99999999999999999999"), "1e+2147483647");
  EXPECT_EQ(TidyExponent(nullptr), "");
}

class TextDrawGl : public ::testing::Test {
 protected:
  // One unit is one pixel in this projection, so the raster positions in the tests read as pixels.
  // If Create fails, the fatal assertion makes GoogleTest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(context_.Create(256, 64));
    glViewport(0, 0, 256, 64);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 256, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // Pixels whose red is dark, and their box.
  int Dark(int* minX = nullptr, int* maxX = nullptr) {
    context_.SwapBuffers();
    // Without a dark pixel the box stays inverted, minX at 2^30 and maxX at -1, so its values mean
    // something only when the count is above zero.
    int n = 0, lo = 1 << 30, hi = -1;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 256; ++x)
        if ((context_.PixelAt(x, y) >> 24) < 128) {
          ++n;
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    if (minX) *minX = lo;
    if (maxX) *maxX = hi;
    return n;
  }
  mirvex::OffscreenGlContext context_;
};

TEST_F(TextDrawGl, DrawsNumbersAndMixedTextAtTheRasterPosition) {
  CTextDraw text;
  text.FontHeight = 20;
  text.RasterPosition[0] = 10;
  text.RasterPosition[1] = 20;
  text.CreateFontLists(&context_);
  ASSERT_TRUE(text.HasFontLists());
  EXPECT_EQ(text.ListCount, 256);
  text.PrintType = 2;
  text.Figures = 1;
  text.SetNumberText(-12.5);
  EXPECT_EQ(text.Text, "-12.5");
  text.Draw();
  int minX = 0, maxX = 0;
  const int ascii = Dark(&minX, &maxX);
  EXPECT_GT(ascii, 40);
  EXPECT_GE(minX, 10);
  // Five characters of at most 20 pixels each, starting at x = 10, must end before x = 110.
  EXPECT_LT(maxX, 10 + 5 * 20);

  // Non-ASCII characters go through the per-character path.
  glClear(GL_COLOR_BUFFER_BIT);
  text.SetText("値 = 3");
  text.Draw();
  // Dark counts the whole window, hence the clear before this text; otherwise the number drawn
  // earlier would be counted again.
  EXPECT_GT(Dark(), ascii / 2);
  // Invalid UTF-8 draws replacement glyphs, no crash.
  text.SetText("\xff\xfe\xe6");
  text.Draw();
  text.DeleteLists();
  EXPECT_FALSE(text.HasFontLists());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextDrawGl, TextsOverTwoHundredFiftySixBytesAreNotDrawn) {
  CTextDraw text;
  text.CreateFontLists(&context_);
  text.RasterPosition[1] = 20;
  text.SetText(std::string(300, '8').c_str());
  text.Draw();
  EXPECT_EQ(Dark(), 0);
  text.SetText(std::string(256, '8'));
  EXPECT_EQ(text.TextLength, 256);
  text.Draw();
  EXPECT_GT(Dark(), 0);
  text.SetIntegerText(-42);
  EXPECT_EQ(text.Text, "-42");
  text.DeleteLists();
}

TEST_F(TextDrawGl, ObjectsOfOneFontShareTheirGlyphLists) {
  CTextDraw a, b, other;
  other.FontHeight = 30;
  a.CreateFontLists(&context_);
  b.CreateFontLists(&context_);
  other.CreateFontLists(&context_);
  ASSERT_TRUE(a.HasFontLists());
  EXPECT_EQ(a.ListBase, b.ListBase);
  EXPECT_NE(a.ListBase, other.ListBase);
  const CTextDraw copy = a;  // settings only
  EXPECT_FALSE(copy.HasFontLists());
  a.DeleteLists();
  // A character's list sits at ListBase plus its code, so the list of 'A' stands in for the whole
  // block.
  EXPECT_TRUE(glIsList(static_cast<GLuint>(b.ListBase + 'A')));  // b still uses them
  b.SetText("7");
  b.RasterPosition[1] = 20;
  b.Draw();
  EXPECT_GT(Dark(), 0);
  // Kept before DeleteLists, so that the old list number can still be queried afterwards.
  const GLuint base = static_cast<GLuint>(b.ListBase);
  b.DeleteLists();
  EXPECT_FALSE(glIsList(base + 'A'));  // the last user deleted them
  other.DeleteLists();
}

TEST_F(TextDrawGl, WithoutADeviceContextOrAFaceThereAreNoLists) {
  CTextDraw text;
  text.CreateFontLists(nullptr);
  EXPECT_FALSE(text.HasFontLists());
  text.SetText("1");
  text.Draw();  // nothing, no crash
  for (int height : {0, -16, 100000}) {
    text.FontHeight = height;
    text.CreateFontLists(&context_);
    // Heights 0 and -16 still yield lists; 100000 yields none, and the object has to report that.
    EXPECT_EQ(text.HasFontLists(), height != 100000) << height;
    text.DeleteLists();
  }
  EXPECT_EQ(Dark(), 0);
}

TEST_F(TextDrawGl, MultiByteTextBuildsOneListPerCharacter) {
  CMultiByteTextDraw text;
  EXPECT_TRUE(text.HasFontLists());  // empty text needs none
  text.CreateFontLists(&context_);
  EXPECT_EQ(text.ListBase, -1);

  text.FontHeight = 24;
  text.RasterPosition[0] = 4;
  text.RasterPosition[1] = 20;
  text.SetText("日本語 abc");
  text.CreateFontLists(&context_);
  ASSERT_NE(text.ListBase, -1);
  // Three kanji, a space and three letters are 7 characters but 3 * 3 + 4 = 13 bytes in UTF-8:
  // ListCount counts characters, TextLength bytes.
  EXPECT_EQ(text.ListCount, 7);
  EXPECT_EQ(text.TextLength, 13);
  text.Draw();
  const int bitmap = Dark();
  EXPECT_GT(bitmap, 100);
  text.DeleteLists();

  // Filled outlines in the caller's transform: em 40 pixels.
  glClear(GL_COLOR_BUFFER_BIT);
  // The mode is fixed when the lists are built, so the bitmap lists are deleted first and new ones
  // created after the change.
  text.GlyphMode = 0;
  text.CreateFontLists(&context_);
  ASSERT_NE(text.ListBase, -1);
  glColor3d(0, 0, 0);
  glTranslated(4, 16, 0);
  glScaled(40, 40, 1);
  text.Draw();
  int minX = 0, maxX = 0;
  EXPECT_GT(Dark(&minX, &maxX), 500);
  EXPECT_GT(maxX - minX, 3 * 40);  // three wide characters and more
  text.DeleteLists();
}

// Texts of one face, size and glyph mode build each character once; the
// glyphs stay while any of the texts uses them.
TEST_F(TextDrawGl, MultiByteTextsShareTheGlyphsOfTheirFaceAndSize) {
  CMultiByteTextDraw a, b, larger, outline;
  a.SetText("ab");
  b.SetText("a");
  larger.SetText("a");
  larger.FontHeight = 30;
  outline.SetText("a");
  outline.GlyphMode = 0;
  for (CMultiByteTextDraw* t : {&a, &b, &larger, &outline}) {
    t->CreateFontLists(&context_);
    ASSERT_NE(t->ListBase, -1);
  }
  // ListBase is the list of the first character, and "ab" and "a" both begin with 'a'.
  EXPECT_EQ(a.ListBase, b.ListBase);  // one list for 'a'
  EXPECT_NE(a.ListBase, larger.ListBase);
  EXPECT_NE(a.ListBase, outline.ListBase);
  const GLuint glyphA = static_cast<GLuint>(a.ListBase);
  a.DeleteLists();
  EXPECT_TRUE(glIsList(glyphA));  // b still uses it
  b.RasterPosition[1] = 20;
  b.Draw();
  EXPECT_GT(Dark(), 0);
  b.DeleteLists();
  EXPECT_FALSE(glIsList(glyphA));  // the last user deleted it
  larger.DeleteLists();
  outline.DeleteLists();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextDrawGl, MultiByteTextIsCutAtAWholeCharacter) {
  CMultiByteTextDraw text;
  std::string longText;
  for (int i = 0; i < 100000 / 3; ++i) longText += "漢";
  text.SetText(longText);
  text.CreateFontLists(&context_);
  // 511 bytes hold 170 three-byte characters.
  EXPECT_EQ(text.ListCount, 170);
  EXPECT_EQ(text.TextLength, 510);
  text.DeleteLists();
  text.SetText("\xe6\xbc");  // a cut character
  text.CreateFontLists(&context_);
  // The lead byte and the one continuation byte each become a replacement glyph.
  EXPECT_EQ(text.ListCount, 2);  // two replacement glyphs
  text.DeleteLists();
}

}  // namespace
