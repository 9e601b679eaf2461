// The compact coefficient buffer of multi-scan JPEGs against libjpeg's own
// whole-block buffer: at every DCT scale, for every sampling, progressive
// and sequential, whole and damaged, the decoded pixels are the same.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/BitmapFactory.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

struct Jump {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// libjpeg alone, with its own memory manager: the scale m/8, BGRA, merged
// upsampling and no block smoothing, as the decoder asks for.
struct Reference {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

bool referenceDecode(const std::vector<uint8_t>& file, int m, Reference& out) {
  auto* cinfo = new jpeg_decompress_struct();
  auto* err = new Jump();
  cinfo->err = jpeg_std_error(&err->pub);
  err->pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<Jump*>(c->err)->jump, 1); };
  err->pub.output_message = [](j_common_ptr) {};
  bool ok = false;
  if (setjmp(err->jump) == 0) {
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_EXT_BGRA;
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
    cinfo->scale_num = static_cast<unsigned>(m);
    cinfo->scale_denom = 8;
    jpeg_start_decompress(cinfo);
    out.width = static_cast<int>(cinfo->output_width);
    out.height = static_cast<int>(cinfo->output_height);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    while (cinfo->output_scanline < cinfo->output_height) {
      JSAMPROW row = &out.pixels[static_cast<size_t>(cinfo->output_scanline) * out.width * 4];
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
    }
    ok = true;
  }
  jpeg_destroy_decompress(cinfo);
  delete cinfo;
  delete err;
  return ok;
}

// A 4:2:0 JPEG written with the given scan script.
bool writeScripted(const std::string& path, int w, int h, const PixelFn& pixel,
                   const std::vector<jpeg_scan_info>& scans) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 97, TRUE);
  c.scan_info = scans.data();
  c.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Rgba p = pixel(x, static_cast<int>(c.next_scanline));
      row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  fclose(f);
  return true;
}

// Decodes `path` at every scale through the facade (asked for exactly the
// scaled size, which libjpeg then writes straight out) and compares.
void expectSameAsLibjpeg(const std::string& path, const std::string& what) {
  const auto file = readBytes(path);
  for (int m = 1; m <= 8; ++m) {
    Reference ref;
    if (!referenceDecode(file, m, ref)) continue;  // too damaged for libjpeg itself
    DecodeOptions o;
    o.colorFormat = BITMAP_FORMAT_BGRA;
    std::unique_ptr<Bitmap> ours(BitmapFactory::decodeFile(path, o, ref.width, ref.height, 0));
    ASSERT_TRUE(ours) << what << " at " << m << "/8: " << BitmapFactory::decodeStatusText(o.status);
    ASSERT_EQ(ours->getWidth(), ref.width);
    EXPECT_EQ(memcmp(ours->getPixels(), ref.pixels.data(), ref.pixels.size()), 0)
        << what << " at " << m << "/8";
  }
}

}  // namespace

TEST(JpegMemory, CompactCoefficientsDecodeAsLibjpegDoes) {
  TempDir dir;
  struct Sampling {
    const char* name;
    int h, v;
    bool gray;
  };
  const Sampling samplings[] = {
      {"420", 2, 2, false}, {"422", 2, 1, false}, {"444", 1, 1, false}, {"gray", 1, 1, true}};
  for (const Sampling& s : samplings) {
    JpegOptions o;
    o.progressive = true;
    o.lumaH = s.h;
    o.lumaV = s.v;
    o.grayscale = s.gray;
    o.quality = 97;  // many nonzero coefficients in every band
    const std::string path = dir.file(std::string("p") + s.name + ".jpg");
    ASSERT_TRUE(writeJpeg(path, 203, 157, photoLike(11), o));
    expectSameAsLibjpeg(path, std::string("progressive ") + s.name);
  }
  // Sequential, one component per scan.
  ASSERT_TRUE(writeScripted(dir.file("scans.jpg"), 203, 157, photoLike(12),
                            {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}}));
  expectSameAsLibjpeg(dir.file("scans.jpg"), "a scan per component");
  // Successive approximation in narrow bands: refinement scans of a few
  // frequencies ask whether coefficients that a small DCT drops are nonzero.
  ASSERT_TRUE(writeScripted(dir.file("narrow.jpg"), 203, 157, photoLike(13),
                            {{3, {0, 1, 2}, 0, 0, 0, 1},
                             {1, {0}, 1, 3, 0, 2},
                             {1, {0}, 4, 9, 0, 2},
                             {1, {0}, 10, 63, 0, 2},
                             {1, {1}, 1, 63, 0, 1},
                             {1, {2}, 1, 63, 0, 1},
                             {1, {0}, 1, 3, 2, 1},
                             {1, {0}, 4, 9, 2, 1},
                             {1, {0}, 10, 63, 2, 1},
                             {3, {0, 1, 2}, 0, 0, 1, 0},
                             {1, {0}, 1, 3, 1, 0},
                             {1, {0}, 4, 9, 1, 0},
                             {1, {0}, 10, 63, 1, 0},
                             {1, {1}, 1, 63, 1, 0},
                             {1, {2}, 1, 63, 1, 0}}));
  expectSameAsLibjpeg(dir.file("narrow.jpg"), "narrow refinement bands");

  // Damaged progressive data: whatever libjpeg makes of it, the compact
  // buffer makes the same.
  const auto good = readBytes(dir.file("p420.jpg"));
  uint32_t seed = 99;
  for (int round = 0; round < 12; ++round) {
    auto bytes = good;
    for (int i = 0; i < 4; ++i) {
      seed = seed * 1103515245u + 12345u;
      const size_t at = 700 + (seed >> 8) % (bytes.size() - 700);  // past the headers
      bytes[at] ^= static_cast<uint8_t>(1 + (seed >> 3) % 255);
    }
    ASSERT_TRUE(writeBytes(dir.file("bad.jpg"), bytes));
    expectSameAsLibjpeg(dir.file("bad.jpg"), "damaged round " + std::to_string(round));
  }
}
