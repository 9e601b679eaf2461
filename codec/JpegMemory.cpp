#include "codec/JpegMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// After jpeglib.h, which it needs.
#include <jerror.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace BitmapFactory {

namespace {

// The natural (row-major) position of each zig-zag index.
constexpr uint8_t kNaturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The rows and columns (bit i: frequency i) of a block that libjpeg-turbo's
// inverse DCT for an N x N output reads: the 2 x 2 and 4 x 4 ones (IJG's
// reduced-size transforms) use odd frequencies, the others the lowest N.
unsigned frequenciesRead(int size) {
  switch (size) {
    case 2:
      return 0xab;  // 0, 1, 3, 5, 7
    case 4:
      return 0xef;  // all but 4
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
      return (1u << size) - 1;
    default:
      return 0xff;
  }
}

int keptCount(int size) {
  const int n = __builtin_popcount(frequenciesRead(size));
  return n * n;
}

size_t bytesPerBlock(int kept) {
  return kept == 64 ? sizeof(JBLOCK) : kept * sizeof(JCOEF) + sizeof(uint64_t);
}

size_t roundUp(size_t value, size_t step) {
  return step ? (value + step - 1) / step * step : value;
}

// Bit p set when coefficient p of the block is nonzero.
uint64_t nonzeroMask(const JCOEF* block) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i + 8));
    const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    mask |= static_cast<uint64_t>(~_mm_movemask_epi8(zeros) & 0xffff) << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int p = 0; p < 64; ++p)
    if (block[p]) mask |= 1ull << p;
  return mask;
#endif
}

}  // namespace

// One component's coefficients: whole blocks (kept == 64), or the kept
// coefficients and a nonzero bit per coefficient, with a strip of whole
// blocks for the rows handed out last.
struct _JpegBlockArray {
  JDIMENSION rows = 0;
  JDIMENSION blocksPerRow = 0;
  JDIMENSION maxAccess = 0;
  int component = 0;
  int kept = 64;
  uint8_t positions[64] = {};  // natural positions kept, in order
  uint64_t dropped = 0;        // natural positions not kept
  JBLOCK* whole = nullptr;
  JCOEF* coefs = nullptr;
  uint64_t* nonzero = nullptr;
  JBLOCK* strip = nullptr;
  JDIMENSION stripCapacity = 0;
  JBLOCKROW* rowPointers = nullptr;
  JDIMENSION stripStart = 0;
  JDIMENSION stripCount = 0;
  bool dirty = false;
  uint64_t band = ~0ull;  // natural positions the rows handed out may change
  // The band's positions when it has at most kNarrowBand of them (a DC
  // scan, a scan of the first few frequencies): such a scan is packed and
  // unpacked position by position instead of block by block.
  static constexpr int kNarrowBand = 8;
  uint8_t bandPositions[kNarrowBand] = {};
  uint8_t bandSlots[kNarrowBand] = {};
  int bandCount = 64;
  int bandKept = 0;
  int8_t slot[64] = {};  // index among the kept coefficients, -1 when dropped

  ~_JpegBlockArray() {
    free(whole);
    free(coefs);
    free(nonzero);
    free(strip);
    free(rowPointers);
  }

  void keep(int dctSize) {
    const unsigned used = frequenciesRead(dctSize);
    kept = 0;
    dropped = 0;
    for (int p = 0; p < 64; ++p) {
      if ((used >> (p / 8) & 1) && (used >> (p % 8) & 1)) {
        slot[p] = static_cast<int8_t>(kept);
        positions[kept++] = static_cast<uint8_t>(p);
      } else {
        slot[p] = -1;
        dropped |= 1ull << p;
      }
    }
  }

  // Packs the rows handed out last, when the scan may have changed them.
  void pack() {
    if (!dirty) return;
    dirty = false;
    if (bandCount <= kNarrowBand) {
      packNarrow();
      return;
    }
    int pos[64];
    const int perBlock = kept;
    for (int s = 0; s < perBlock; ++s) pos[s] = positions[s];
    const uint64_t inside = band;
    for (JDIMENSION r = 0; r < stripCount; ++r) {
      const size_t base = static_cast<size_t>(stripStart + r) * blocksPerRow;
      const JBLOCKROW row = rowPointers[r];
      uint64_t* bits = nonzero + base;
      JCOEF* packed = coefs + base * perBlock;
      for (JDIMENSION b = 0; b < blocksPerRow; ++b, packed += perBlock) {
        const JCOEF* block = row[b];
        for (int s = 0; s < perBlock; ++s) packed[s] = block[pos[s]];
        bits[b] = (bits[b] & ~inside) | (nonzeroMask(block) & inside);
      }
    }
  }

  // Only the band's few positions can have changed. The band is copied to
  // locals: the stores below could otherwise alias the byte arrays.
  void packNarrow() {
    int pos[kNarrowBand], slots[kNarrowBand];
    const int count = bandCount, keptInBand = bandKept, perBlock = kept;
    for (int i = 0; i < count; ++i) pos[i] = bandPositions[i];
    for (int i = 0; i < keptInBand; ++i) slots[i] = bandSlots[i];
    const uint64_t outside = ~band;
    for (JDIMENSION r = 0; r < stripCount; ++r) {
      const size_t base = static_cast<size_t>(stripStart + r) * blocksPerRow;
      const JBLOCKROW row = rowPointers[r];
      uint64_t* bits = nonzero + base;
      JCOEF* packed = coefs + base * perBlock;
      for (JDIMENSION b = 0; b < blocksPerRow; ++b, packed += perBlock) {
        const JCOEF* block = row[b];
        uint64_t inBand = 0;
        for (int i = 0; i < count; ++i) inBand |= static_cast<uint64_t>(block[pos[i]] != 0) << pos[i];
        for (int i = 0; i < keptInBand; ++i) packed[slots[i]] = block[pos[i]];
        bits[b] = (bits[b] & outside) | inBand;
      }
    }
  }

  // Unpacks rows into the strip: kept coefficients as they are, and, for a
  // scan (writable), a dropped coefficient that is nonzero as 1, which
  // tells a refinement scan all it asks of it. A scan of a narrow band gets
  // only its band filled in (it touches nothing else); otherwise positions
  // neither kept nor in the band are 0.
  void unpack(JDIMENSION start, JDIMENSION count, bool writable) {
    if (writable && bandCount <= kNarrowBand) {
      unpackNarrow(start, count);
      return;
    }
    int pos[64];
    const int perBlock = kept;
    for (int s = 0; s < perBlock; ++s) pos[s] = positions[s];
    const uint64_t placeholders = writable ? dropped & band : 0;
    for (JDIMENSION r = 0; r < count; ++r) {
      const size_t base = static_cast<size_t>(start + r) * blocksPerRow;
      const JBLOCKROW row = rowPointers[r];
      const uint64_t* bits = nonzero + base;
      const JCOEF* packed = coefs + base * perBlock;
      for (JDIMENSION b = 0; b < blocksPerRow; ++b, packed += perBlock) {
        JCOEF* block = row[b];
        memset(block, 0, sizeof(JBLOCK));
        for (int s = 0; s < perBlock; ++s) block[pos[s]] = packed[s];
        for (uint64_t ones = bits[b] & placeholders; ones; ones &= ones - 1) block[__builtin_ctzll(ones)] = 1;
      }
    }
  }

  void unpackNarrow(JDIMENSION start, JDIMENSION count) {
    int pos[kNarrowBand], slots[kNarrowBand];
    const int all = bandCount, keptInBand = bandKept, perBlock = kept;
    for (int i = 0; i < all; ++i) pos[i] = bandPositions[i];
    for (int i = 0; i < keptInBand; ++i) slots[i] = bandSlots[i];
    for (JDIMENSION r = 0; r < count; ++r) {
      const size_t base = static_cast<size_t>(start + r) * blocksPerRow;
      const JBLOCKROW row = rowPointers[r];
      const uint64_t* bits = nonzero + base;
      const JCOEF* packed = coefs + base * perBlock;
      for (JDIMENSION b = 0; b < blocksPerRow; ++b, packed += perBlock) {
        JCOEF* block = row[b];
        for (int i = 0; i < keptInBand; ++i) block[pos[i]] = packed[slots[i]];
        for (int i = keptInBand; i < all; ++i) block[pos[i]] = static_cast<JCOEF>((bits[b] >> pos[i]) & 1);
      }
    }
  }

  // The band, and for a narrow one its positions: the kept ones first
  // (with their slots), then the dropped ones.
  void setBand(uint64_t mask) {
    band = mask;
    bandCount = __builtin_popcountll(mask);
    if (bandCount > kNarrowBand) return;
    bandKept = 0;
    for (uint64_t m = mask & ~dropped; m; m &= m - 1) {
      const int p = __builtin_ctzll(m);
      bandSlots[bandKept] = static_cast<uint8_t>(slot[p]);
      bandPositions[bandKept++] = static_cast<uint8_t>(p);
    }
    int i = bandKept;
    for (uint64_t m = mask & dropped; m; m &= m - 1)
      bandPositions[i++] = static_cast<uint8_t>(__builtin_ctzll(m));
  }
};

JpegMemory::~JpegMemory() {
  for (_JpegBlockArray* a : mArrays) delete a;
}

JpegMemory& JpegMemory::of(j_common_ptr cinfo) {
  return *static_cast<JpegMemory*>(cinfo->client_data);
}

void JpegMemory::charge(j_common_ptr cinfo, size_t bytes) {
  mUsed += bytes;
  if (mLimit && mUsed > mLimit) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

void JpegMemory::install(j_decompress_ptr cinfo, size_t limit) {
  mOriginal = *cinfo->mem;
  mLimit = limit;
  mUsed = 0;
  cinfo->client_data = this;
  jpeg_memory_mgr* m = cinfo->mem;
  m->alloc_small = allocSmall;
  m->alloc_large = allocLarge;
  m->alloc_sarray = allocSarray;
  m->alloc_barray = allocBarray;
  m->request_virt_barray = requestBarray;
  m->realize_virt_arrays = realize;
  m->access_virt_barray = accessBarray;
}

bool JpegMemory::isMultiScan(j_decompress_ptr cinfo) {
  return cinfo->progressive_mode || cinfo->comps_in_scan < cinfo->num_components;
}

size_t JpegMemory::coefficientBytes(j_decompress_ptr cinfo) {
  if (!isMultiScan(cinfo)) return 0;
  size_t bytes = 0;
  for (int c = 0; c < cinfo->num_components; ++c) {
    const jpeg_component_info& comp = cinfo->comp_info[c];
    const size_t perRow = roundUp(comp.width_in_blocks, comp.h_samp_factor);
    const size_t rows = roundUp(comp.height_in_blocks, comp.v_samp_factor);
    const int kept = keptCount(comp.DCT_scaled_size);
    bytes += perRow * rows * bytesPerBlock(kept);
    // The strip of whole blocks a scan works on, or the row pointers.
    bytes += kept == 64
                 ? rows * sizeof(JBLOCKROW)
                 : perRow * comp.v_samp_factor * sizeof(JBLOCK) + comp.v_samp_factor * sizeof(JBLOCKROW);
  }
  return bytes;
}

void* JpegMemory::allocSmall(j_common_ptr cinfo, int pool, size_t size) {
  JpegMemory& self = of(cinfo);
  self.charge(cinfo, size);
  return self.mOriginal.alloc_small(cinfo, pool, size);
}

void* JpegMemory::allocLarge(j_common_ptr cinfo, int pool, size_t size) {
  JpegMemory& self = of(cinfo);
  self.charge(cinfo, size);
  return self.mOriginal.alloc_large(cinfo, pool, size);
}

JSAMPARRAY JpegMemory::allocSarray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows) {
  JpegMemory& self = of(cinfo);
  self.charge(cinfo, static_cast<size_t>(samples) * rows + rows * sizeof(JSAMPROW));
  return self.mOriginal.alloc_sarray(cinfo, pool, samples, rows);
}

JBLOCKARRAY JpegMemory::allocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows) {
  JpegMemory& self = of(cinfo);
  self.charge(cinfo, static_cast<size_t>(blocks) * rows * sizeof(JBLOCK) + rows * sizeof(JBLOCKROW));
  return self.mOriginal.alloc_barray(cinfo, pool, blocks, rows);
}

jvirt_barray_ptr JpegMemory::requestBarray(j_common_ptr cinfo, int, boolean, JDIMENSION blocks,
                                           JDIMENSION rows, JDIMENSION maxAccess) {
  JpegMemory& self = of(cinfo);
  auto* array = new (std::nothrow) _JpegBlockArray();
  bool listed = false;
  if (array) {
    try {
      self.mArrays.push_back(array);
      listed = true;
    } catch (const std::bad_alloc&) {
      delete array;
    }
  }
  if (!listed) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  // The coefficient controller asks for one array per component, in order.
  array->component = static_cast<int>(self.mArrays.size()) - 1;
  array->rows = rows;
  array->blocksPerRow = blocks;
  array->maxAccess = maxAccess;
  // Opaque to libjpeg: it only hands the pointer back to accessBarray.
  return reinterpret_cast<jvirt_barray_ptr>(array);
}

void JpegMemory::realize(j_common_ptr cinfo) {
  JpegMemory& self = of(cinfo);
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  for (_JpegBlockArray* a : self.mArrays) {
    if (a->whole || a->coefs) continue;
    int size = DCTSIZE;
    if (cinfo->is_decompressor && a->component < d->num_components) {
      const jpeg_component_info& comp = d->comp_info[a->component];
      if (a->blocksPerRow == roundUp(comp.width_in_blocks, comp.h_samp_factor)) size = comp.DCT_scaled_size;
    }
    a->keep(size);
    const size_t blocks = static_cast<size_t>(a->rows) * a->blocksPerRow;
    if (a->kept == 64) {
      self.charge(cinfo, blocks * sizeof(JBLOCK) + a->rows * sizeof(JBLOCKROW));
      a->whole = static_cast<JBLOCK*>(calloc(blocks ? blocks : 1, sizeof(JBLOCK)));
      a->rowPointers = static_cast<JBLOCKROW*>(malloc((a->rows ? a->rows : 1) * sizeof(JBLOCKROW)));
      if (!a->whole || !a->rowPointers) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
      for (JDIMENSION r = 0; r < a->rows; ++r)
        a->rowPointers[r] = a->whole + static_cast<size_t>(r) * a->blocksPerRow;
    } else {
      self.charge(cinfo, blocks * bytesPerBlock(a->kept));
      a->coefs = static_cast<JCOEF*>(calloc(blocks ? blocks * a->kept : 1, sizeof(JCOEF)));
      a->nonzero = static_cast<uint64_t*>(calloc(blocks ? blocks : 1, sizeof(uint64_t)));
      if (!a->coefs || !a->nonzero) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 3);
    }
  }
  // Sample arrays (none when decoding without quantizing) stay libjpeg's.
  self.mOriginal.realize_virt_arrays(cinfo);
}

JBLOCKARRAY JpegMemory::accessBarray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION start,
                                     JDIMENSION count, boolean writable) {
  JpegMemory& self = of(cinfo);
  auto* a = reinterpret_cast<_JpegBlockArray*>(ptr);
  if (static_cast<size_t>(start) + count > a->rows || count > a->maxAccess || (!a->whole && !a->coefs))
    ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  if (a->kept == 64) return a->rowPointers + start;
  a->pack();
  if (count > a->stripCapacity) {
    self.charge(cinfo, static_cast<size_t>(count - a->stripCapacity) * a->blocksPerRow * sizeof(JBLOCK) +
                           (count - a->stripCapacity) * sizeof(JBLOCKROW));
    free(a->strip);
    free(a->rowPointers);
    a->strip =
        static_cast<JBLOCK*>(malloc(static_cast<size_t>(count) * a->blocksPerRow * sizeof(JBLOCK) + 1));
    a->rowPointers = static_cast<JBLOCKROW*>(malloc(count * sizeof(JBLOCKROW)));
    a->stripCapacity = a->strip && a->rowPointers ? count : 0;
    if (!a->stripCapacity) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
    for (JDIMENSION r = 0; r < count; ++r)
      a->rowPointers[r] = a->strip + static_cast<size_t>(r) * a->blocksPerRow;
  }
  // A progressive scan changes only its band of frequencies; a sequential
  // one (and the output pass, which changes nothing) all of them.
  uint64_t band = ~0ull;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (writable && cinfo->is_decompressor && d->progressive_mode && d->Ss >= 0 && d->Ss <= d->Se &&
      d->Se < 64) {
    band = 0;
    for (int k = d->Ss; k <= d->Se; ++k) band |= 1ull << kNaturalOrder[k];
  }
  a->setBand(band);
  a->unpack(start, count, writable);
  a->stripStart = start;
  a->stripCount = count;
  a->dirty = writable;
  return a->rowPointers;
}

}  // namespace BitmapFactory
