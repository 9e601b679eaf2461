// Writes the seed inputs of the decoder fuzz targets: small valid files of
// every kind, made by the tests' own picture writers.
//
//   fuzz_make_seeds DIR     writes DIR/<target>/<file> for jpeg, png, gif, bmp, wbmp, exif

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/HostileImages.h"

using namespace pictavo::test;

namespace {

// An 8-bit (or 4-bit) RLE bitmap of 8 x 4: runs, a literal, a delta and the end.
std::vector<uint8_t> rleBmp(bool four) {
  // makeBmp builds an ordinary 8 x 4 palette bitmap with every pixel at index 0; its headers and
  // palette are then reused for an RLE file.
  std::vector<uint8_t> v = makeBmp(8, 4, 8, nullptr, 16, [](int, int) { return 0; });
  // Cuts the file after the 14-byte file header, the 40-byte info header and sixteen 4-byte
  // palette entries, so the pixel rows makeBmp wrote are dropped and the run-length stream
  // appended below takes their place.
  v.resize(14 + 40 + 16 * 4);
  v[28] = four ? 4 : 8;  // bits per pixel
  v[30] = four ? 2 : 1;  // compression
  const std::vector<uint8_t> data = {4, 0x12, 0, 3, 1, 2, 3, 0, 0, 0, 2, 2, 1, 8, 0x34, 0, 0, 0, 1};
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// A 6 x 3 bitmap of 16 bits per pixel with 5-6-5 bit fields.
std::vector<uint8_t> bitfieldBmp() {
  // A row is 6 pixels of 2 bytes, 12 bytes, already a multiple of four, so it needs no padding;
  // the pixels start after both headers and the three 4-byte masks.
  const uint32_t w = 6, h = 3, stride = 12, offset = 14 + 40 + 12;
  std::vector<uint8_t> v = {'B', 'M'};
  for (uint32_t x : {offset + stride * h, 0u, offset, 40u, w, h}) put32(v, x);
  put16(v, 1);
  put16(v, 16);
  // Compression 3 is the bit-field kind in the BMP format, so the three masks closing the header
  // say which bits of each 16-bit pixel are red, green and blue.
  for (uint32_t x : {3u, stride * h, 2835u, 2835u, 0u, 0u, 0xF800u, 0x07E0u, 0x001Fu}) put32(v, x);
  // Pixel i gets i x 2731, so the 18 values climb through the 16-bit range without wrapping: the
  // last, 17 x 2731, is 46427.
  for (uint32_t i = 0; i < w * h; ++i) put16(v, i * 2731u);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // The empty suffix makes DIR itself first, then each target's directory; results are not
  // checked, so directories that already exist are reused.
  for (const char* t : {"", "/jpeg", "/png", "/gif", "/bmp", "/wbmp", "/exif"})
    mkdir((dir + t).c_str(), 0755);
  const auto at = [&dir](const std::string& file) { return dir + "/" + file; };
  const PixelFn pix = photoLike(3);
  bool ok = true;

  JpegOptions prog, gray, cmyk, s422, s444, exif;
  prog.progressive = true;
  gray.grayscale = true;
  cmyk.cmyk = true;
  s422.lumaV = 1;
  s444.lumaH = s444.lumaV = 1;
  s444.progressive = true;
  exif.app1 = exifWithOrientation(6);
  // Each write is joined to ok with &&, so after the first failure the rest of the chain is
  // skipped and main returns 1.
  ok = ok && writeJpeg(at("jpeg/base.jpg"), 37, 23, pix) &&
       writeJpeg(at("jpeg/prog.jpg"), 37, 23, pix, prog) &&
       writeJpeg(at("jpeg/gray.jpg"), 19, 17, pix, gray) &&
       writeJpeg(at("jpeg/cmyk.jpg"), 16, 16, pix, cmyk) &&
       writeJpeg(at("jpeg/422.jpg"), 33, 17, pix, s422) &&
       writeJpeg(at("jpeg/444prog.jpg"), 24, 24, pix, s444) &&
       writeJpeg(at("jpeg/exif.jpg"), 16, 8, pix, exif);
  // Reads back prog.jpg from the chain above, so it has to come after that write.
  ok = ok && writeBytes(at("jpeg/repeated.jpg"), repeatScan(readBytes(at("jpeg/prog.jpg")), 1, 3));

  PngOptions alpha, interlaced;
  alpha.alpha = true;
  interlaced.interlaced = true;
  ok = ok && writePng(at("png/rgb.png"), 37, 23, pix) && writePng(at("png/alpha.png"), 21, 13, pix, alpha) &&
       writePng(at("png/interlaced.png"), 37, 23, pix, interlaced);

  // Palette indices cycling through 0..3 in diagonal bands of 3 x 2 pixel blocks; for x = 7, y = 5
  // it is (2 + 2) % 4 = 0.
  auto index = [](int x, int y) { return (x / 3 + y / 2) % 4; };
  ok = ok && writeGif(at("gif/plain.gif"), 37, 23, index) &&
       writeGif(at("gif/transparent.gif"), 37, 23, index, true) &&
       writeGif(at("gif/interlaced.gif"), 37, 23, index, false, 1, true) &&
       writeGif(at("gif/two.gif"), 9, 7, index, true, 2);

  ok = ok && writeBytes(at("bmp/24.bmp"), makeBmp(17, 9, 24, pix)) &&
       writeBytes(at("bmp/32-topdown.bmp"), makeBmp(17, -9, 32, pix)) &&
       writeBytes(at("bmp/8-palette.bmp"), makeBmp(17, 9, 8, nullptr, 16, [](int x, int) { return x; })) &&
       writeBytes(at("bmp/rle8.bmp"), rleBmp(false)) && writeBytes(at("bmp/rle4.bmp"), rleBmp(true)) &&
       writeBytes(at("bmp/16.bmp"), bitfieldBmp());

  ok = ok &&
       writeBytes(at("wbmp/a.wbmp"), makeWbmp(19, 7, [](int x, int y) { return ((x + y) & 3) == 0; })) &&
       writeBytes(at("wbmp/wide.wbmp"), makeWbmp(200, 2, [](int x, int) { return x % 3 == 0; }));

  // In EXIF these are the upright, half-turned and two quarter-turned orientations, none of them
  // mirrored.
  for (int o : {1, 3, 6, 8}) {
    JpegOptions e;
    e.app1 = exifWithOrientation(o);
    ok = ok && writeJpeg(at("exif/orientation" + std::to_string(o) + ".jpg"), 8, 8, pix, e);
  }
  ok = ok && writeBytes(at("exif/block.exif"), exifWithOrientation(3));
  if (!ok) fprintf(stderr, "fuzz_make_seeds: could not write every seed into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
