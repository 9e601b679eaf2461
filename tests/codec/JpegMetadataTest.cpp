// The segments a saved collage carries: written by the encoder, found again
// by the header walk (which treats every length as hostile), and the EXIF
// block readable by the EXIF readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec/BitmapFactory.h"
#include "codec/ExifOrientation.h"
#include "codec/JpegMetadata.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;
using namespace BitmapFactory;

namespace {

// Builds one raw marker segment: 0xFF, the marker, then a big-endian length that counts its own
// two bytes plus the body. For example, a 7-byte body gives the length bytes 0x00 0x09.
std::vector<uint8_t> segment(int marker, const std::string& body) {
  std::string s;
  s += '\xFF';
  s += (char)marker;
  s += (char)((body.size() + 2) >> 8);
  s += (char)(body.size() + 2);
  s += body;
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Runs the header walk over an in-memory buffer, looking only for the state marker with the state
// identifier.
SegmentStatus find(const std::vector<uint8_t>& bytes, std::string& payload) {
  return findAppSegment(bytes.data(), bytes.size(), kStateMarker, kStateIdentifier, payload);
}

}  // namespace

TEST(JpegMetadata, WrittenSegmentsAreFoundAgainWithTheirExif) {
  TempDir dir;
  const std::string path = dir.file("out.jpg");
  std::vector<uint8_t> pixels(16 * 8 * 4, 0x80);
  JpegSegment exif, state;
  ASSERT_TRUE(buildExifSegment("2020:02:03 04:05:06", "2026:01:01 00:00:00", "Pictavo", exif));
  // The payload holds an embedded NUL and a 0xFF byte, so the round trip must keep its full length
  // and its raw bytes rather than stop at the NUL.
  const std::string payload = std::string("{\"a\":1}") + '\0' + "binary\xff";
  ASSERT_TRUE(makeSegment(kStateMarker, kStateIdentifier, payload, state));
  // The EXIF segment comes before the state segment, so the walk must step over it to reach the
  // state segment.
  ASSERT_TRUE(writeJpegBgrx(pixels.data(), 16, 8, 16 * 4, 90, path, {exif, state}));
  std::string found;
  EXPECT_EQ(readAppSegment(path, kStateMarker, kStateIdentifier, found), SEGMENT_FOUND);
  EXPECT_EQ(found, payload);
  EXPECT_EQ(readDateTaken(path), "2020:02:03 04:05:06");
  EXPECT_EQ(readExifOrientation(path), 1);
  // Unknown dates and oversized segments are refused before anything is written.
  EXPECT_FALSE(buildExifSegment("0000:00:00 00:00:00", "2026:01:01 00:00:00", "Pictavo", exif));
  // A payload of exactly kMaxSegmentBytes is already refused by makeSegment. writeJpegBgrx is then
  // checked with a raw segment one byte over that size.
  EXPECT_FALSE(makeSegment(kStateMarker, kStateIdentifier, std::string(kMaxSegmentBytes, 'x'), state));
  JpegSegment huge{kStateMarker, std::string(kMaxSegmentBytes + 1, 'x')};
  EXPECT_FALSE(writeJpegBgrx(pixels.data(), 16, 8, 16 * 4, 90, dir.file("huge.jpg"), {huge}));
}

TEST(JpegMetadata, TheHeaderWalkRefusesWhatDoesNotAddUp) {
  // Identifier, a NUL, then the payload: the walk reports only what follows the NUL, here "{}".
  const std::string body = std::string(kStateIdentifier) + '\0' + "{}";
  std::vector<uint8_t> good = {0xFF, 0xD8};
  // Builds SOI, an APP1 EXIF segment, a fill byte before a standalone RST0, a state-marker segment
  // with another identifier, and then ours. All the earlier parts must be skipped.
  for (auto part : {segment(0xE1, std::string("Exif\0\0zz", 8)),
                    std::vector<uint8_t>{0xFF, 0xFF, 0xD0},  // fill, standalone
                    segment(kStateMarker, std::string("OTHER\0x", 7)), segment(kStateMarker, body)})
    good.insert(good.end(), part.begin(), part.end());
  std::string payload;
  EXPECT_EQ(find(good, payload), SEGMENT_FOUND);
  EXPECT_EQ(payload, "{}");

  const std::vector<uint8_t> ours = segment(kStateMarker, body);
  // SOI, then an SOS marker whose length of 2 holds no body, followed by a well-formed state
  // segment.
  std::vector<uint8_t> afterScan(6 + ours.size());
  const uint8_t scan[6] = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  std::copy(scan, scan + 6, afterScan.begin());
  std::copy(ours.begin(), ours.end(), afterScan.begin() + 6);
  EXPECT_EQ(find(afterScan, payload), SEGMENT_ABSENT) << "nothing is read past the first scan";

  std::vector<uint8_t> overrun = good;
  // good.size() - ours.size() is where our segment starts, and +2 is the high byte of its length.
  // Setting that byte to 0xFF makes the length at least 0xFF00, far past the end.
  overrun[good.size() - ours.size() + 2] = 0xFF;  // a length past the end
  EXPECT_EQ(find(overrun, payload), SEGMENT_MALFORMED);
  // A length of 1 cannot even cover the two length bytes themselves.
  std::vector<uint8_t> tooShort = {0xFF, 0xD8, 0xFF, kStateMarker, 0x00, 0x01};
  EXPECT_EQ(find(tooShort, payload), SEGMENT_MALFORMED);
  // cut runs up to size - 2, so every prefix here lacks at least the last two bytes.
  for (size_t cut = 0; cut < good.size() - 1; ++cut) {
    std::vector<uint8_t> head(good.begin(), good.begin() + cut);
    EXPECT_NE(find(head, payload), SEGMENT_FOUND) << cut;
  }
  // Four bytes with no SOI marker are told apart from a JPEG that merely lacks the segment.
  EXPECT_EQ(find({'G', 'I', 'F', '8'}, payload), SEGMENT_NOT_JPEG);
}
