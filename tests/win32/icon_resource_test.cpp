// The Windows executable's icon resource (src/resources/carbook.ico) is the
// program's icon 128, pixel for pixel: one 32 x 32 image, 32 bits with alpha,
// and an AND mask that is set where the icon is transparent.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "resources/ids.h"
#include "resources/resources.h"

namespace {

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// An .ico file of one image: the directory, then a bottom-up BITMAPINFOHEADER
// image of twice the height (colour rows, then the mask rows).
std::string icoFile(const ui::IconImage& icon) {
  const int n = icon.size;
  const int maskStride = ((n + 31) / 32) * 4;
  const std::uint32_t imageBytes = 40 + n * n * 4 + maskStride * n;
  std::string out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out += static_cast<char>(n);
  out += static_cast<char>(n);
  out += '\0';     // no palette
  out += '\0';     // reserved
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, imageBytes);
  put32(out, 22);  // the image follows the directory
  put32(out, 40);
  put32(out, n);
  put32(out, 2 * n);
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);  // no compression
  put32(out, imageBytes - 40);
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) {
      const std::uint32_t rgba = icon.rgba[y * n + x];
      out += static_cast<char>((rgba >> 8) & 0xFF);   // blue
      out += static_cast<char>((rgba >> 16) & 0xFF);  // green
      out += static_cast<char>(rgba >> 24);           // red
      out += static_cast<char>(rgba & 0xFF);          // alpha
    }
  }
  for (int y = n - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < n; ++x)
      if ((icon.rgba[y * n + x] & 0xFF) == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

TEST(IconResource, IsTheProgramsIcon) {
  const std::string expected = icoFile(resources::icon(ids::IDR_MAINFRAME));
  std::ifstream in(CARBOOK_ICO, std::ios::binary);
  ASSERT_TRUE(in) << "no " << CARBOOK_ICO;
  const std::string actual((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (actual != expected) {
    std::ofstream("carbook.ico", std::ios::binary) << expected;
    FAIL() << CARBOOK_ICO << " is not the program's icon; carbook.ico in the test's folder is";
  }
}

}  // namespace
