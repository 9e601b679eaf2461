// JPEG through libjpeg-turbo. The DCT scales the image down by M/8 while
// decoding; the smallest scale still at least the target size is chosen, and
// the Resampler brings it to the exact size. A 12 MP photo for a phone
// screen is thus decoded at a quarter of its size, and the full-size image
// never exists in memory. A progressive file keeps its coefficients compact
// (JpegMemory); one that would still need more than half the decode budget
// is decoded at a smaller scale. Files whose scans would pass over the image
// far more often than any encoder's do are refused as they are read.

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "codec/CodecLog.h"
#include "codec/DecodeBudget.h"
#include "codec/ImageDecoders.h"
#include "codec/JpegMemory.h"
#include "codec/Resampler.h"

namespace BitmapFactory {
namespace {

// No real encoder writes more than a few dozen scans (libjpeg's progressive
// script has 10, mozjpeg's searched ones about 20).
constexpr int kMaxScans = 100;
// Scans may pass over each block of the image this many times in all
// (libjpeg's progressive script: about 5).
constexpr long long kMaxBlockVisits = 16;
// The file is read in chunks of this size: libjpeg-turbo's fast Huffman
// decoder runs only while a few kilobytes of data lie ahead in its buffer,
// which the 4 KiB of libjpeg's own stdio source allow for a quarter of the
// time and a chunk this large almost always. Reading the whole file instead
// would cost fresh memory as large as the file for every photo decoded at
// once. Read, not mapped: a file cut short by another program while it is
// decoded must give an error, not SIGBUS.
constexpr size_t kChunkBytes = 256 * 1024;
// libjpeg's tables and small objects.
constexpr size_t kLibjpegBase = 512u << 10;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  DecodeStatus status = DECODE_DAMAGED;  // set before a jump of our own
};

[[noreturn]] void leave(j_common_ptr cinfo, DecodeStatus status) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->status = status;
  longjmp(err->jump, 1);
}

void errorExit(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  IVLOG_E("libjpeg: %s", message);
  const int code = cinfo->err->msg_code;
  leave(cinfo, code == JERR_IMAGE_TOO_BIG   ? DECODE_TOO_LARGE
               : code == JERR_OUT_OF_MEMORY ? DECODE_NO_MEMORY
                                            : DECODE_DAMAGED);
}

void outputMessage(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  IVLOG_D("libjpeg: %s", message);
}

// libjpeg's stdio source with a larger buffer.
struct ChunkSource {
  jpeg_source_mgr pub;
  FILE* file = nullptr;
  JOCTET* buffer = nullptr;
  size_t capacity = 0;
  bool atStart = true;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<ChunkSource*>(cinfo->src);
  size_t n = fread(src->buffer, 1, src->capacity, src->file);
  if (n == 0) {
    if (src->atStart) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // A file cut short: end it with an EOI marker, so the rows missing come
    // out blank instead of the decoder reading on.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->atStart = false;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  size_t left = static_cast<size_t>(count);
  while (left > src->bytes_in_buffer) {
    left -= src->bytes_in_buffer;
    fillInputBuffer(cinfo);
  }
  src->next_input_byte += left;
  src->bytes_in_buffer -= left;
}

// Everything that must be released after a longjmp lives here, on the heap,
// so that no C++ object with a destructor is skipped over.
struct JpegJob;
struct Progress {
  jpeg_progress_mgr pub;
  JpegJob* job;
};

struct JpegJob {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  Progress progress{{}, this};
  JpegMemory memory;
  const DecodeJob* decode = nullptr;  // stop flags; null for a header read
  long long totalBlocks = 0;
  long long blockVisits = 0;
  int lastScan = 0;
  bool created = false;
  Resampler* resampler = nullptr;
  uint8_t* rows = nullptr;
  uint8_t* converted = nullptr;
  ChunkSource source;
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
    free(source.buffer);
    delete resampler;
    free(rows);
    free(converted);
  }
};

// Called by libjpeg between rows of coefficients: hears a stop request, and
// counts what the scans read so far cost.
void progress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  JpegJob* job = reinterpret_cast<Progress*>(cinfo->progress)->job;
  if (!job->decode) return;  // a header read
  if (job->decode->stopped()) leave(cinfo, DECODE_CANCELLED);
  if (dinfo->input_scan_number == job->lastScan) return;
  job->lastScan = dinfo->input_scan_number;
  if (job->lastScan > kMaxScans) {
    IVLOG_E("more than %d scans", kMaxScans);
    leave(cinfo, DECODE_TOO_COSTLY);
  }
  for (int i = 0; i < dinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
    const jpeg_component_info* comp = dinfo->cur_comp_info[i];
    if (comp) job->blockVisits += static_cast<long long>(comp->width_in_blocks) * comp->height_in_blocks;
  }
  if (job->blockVisits > kMaxBlockVisits * job->totalBlocks) {
    IVLOG_E("scan %d passes over the image's blocks %lld times", job->lastScan,
            job->blockVisits / job->totalBlocks);
    leave(cinfo, DECODE_TOO_COSTLY);
  }
}

void setUp(JpegJob& job, FILE* file, size_t memoryLimit) {
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = errorExit;
  job.err.pub.output_message = outputMessage;
  jpeg_create_decompress(&job.cinfo);
  job.created = true;
  job.memory.install(&job.cinfo, memoryLimit);
  job.progress.pub.progress_monitor = progress;
  job.cinfo.progress = &job.progress.pub;
  ChunkSource& src = job.source;
  if (!src.buffer) {
    jpeg_stdio_src(&job.cinfo, file);
    return;
  }
  src.file = file;
  src.pub.init_source = initSource;
  src.pub.fill_input_buffer = fillInputBuffer;
  src.pub.skip_input_data = skipInputData;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = termSource;
  src.pub.bytes_in_buffer = 0;
  src.pub.next_input_byte = nullptr;
  job.cinfo.src = &src.pub;
}

// After the header: the DCT scale (the smallest whose output covers the
// target, then smaller while a multi-scan file's coefficients would take
// more than half the budget), and the working memory the decode will take.
size_t chooseScale(j_decompress_ptr cinfo, int outW, int outH) {
  cinfo->scale_denom = 8;
  for (unsigned m = 1; m <= 8; ++m) {
    cinfo->scale_num = m;
    jpeg_calc_output_dimensions(cinfo);
    if (cinfo->output_width >= static_cast<unsigned>(outW) &&
        cinfo->output_height >= static_cast<unsigned>(outH))
      break;
  }
  const size_t storeLimit = DecodeBudget::instance().capacity() / 2;
  while (cinfo->scale_num > 1 && JpegMemory::coefficientBytes(cinfo) > storeLimit) {
    cinfo->scale_num--;
    jpeg_calc_output_dimensions(cinfo);
  }
  // libjpeg's row buffers, counted at the full width of every component;
  // our rows (a batch of up to 16 and a CMYK conversion) and the resampler.
  size_t rows = 0;
  for (int c = 0; c < cinfo->num_components; ++c) {
    const jpeg_component_info& comp = cinfo->comp_info[c];
    rows += static_cast<size_t>(comp.width_in_blocks) * DCTSIZE * comp.v_samp_factor * DCTSIZE * 6;
  }
  const size_t w = cinfo->output_width, h = cinfo->output_height;
  return kLibjpegBase + kChunkBytes + rows + JpegMemory::coefficientBytes(cinfo) + w * 4 * 17 +
         resamplerWorkingBytes(static_cast<long long>(w), static_cast<long long>(h), outW, outH);
}

long long blockCount(j_decompress_ptr cinfo) {
  long long blocks = 0;
  for (int c = 0; c < cinfo->num_components; ++c)
    blocks +=
        static_cast<long long>(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks;
  return blocks > 0 ? blocks : 1;
}

// Adobe CMYK/YCCK files store inverted inks; K scales the other three.
void cmykToBgra(const uint8_t* src, uint8_t* dst, int width, bool inverted) {
  for (int x = 0; x < width; ++x, src += 4, dst += 4) {
    int c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    dst[0] = static_cast<uint8_t>((y * k + 127) / 255);
    dst[1] = static_cast<uint8_t>((m * k + 127) / 255);
    dst[2] = static_cast<uint8_t>((c * k + 127) / 255);
    dst[3] = 255;
  }
}

}  // namespace

DecodeStatus readJpegSize(FILE* file, long long& width, long long& height) {
  JpegJob* job = new (std::nothrow) JpegJob();
  if (!job) return DECODE_NO_MEMORY;
  volatile DecodeStatus status = DECODE_OK;
  if (setjmp(job->err.jump) == 0) {
    setUp(*job, file, 0);
    jpeg_read_header(&job->cinfo, TRUE);
    width = job->cinfo.image_width;
    height = job->cinfo.image_height;
  } else {
    status = job->err.status;
  }
  delete job;
  return status;
}

DecodeStatus jpegWorkingBytes(FILE* file, int outW, int outH, size_t& bytes) {
  JpegJob* job = new (std::nothrow) JpegJob();
  if (!job) return DECODE_NO_MEMORY;
  volatile DecodeStatus status = DECODE_OK;
  if (setjmp(job->err.jump) == 0) {
    setUp(*job, file, 0);
    jpeg_read_header(&job->cinfo, TRUE);
    if (!imageSizeAcceptable(job->cinfo.image_width, job->cinfo.image_height)) {
      status = DECODE_TOO_LARGE;
    } else {
      bytes = chooseScale(&job->cinfo, outW, outH);
    }
  } else {
    status = job->err.status;
  }
  delete job;
  return status;
}

bool decodeJpeg(DecodeJob& dj) {
  FILE* file = dj.file;
  const int outW = dj.outW, outH = dj.outH;
  uint8_t* out = dj.out;
  JpegJob* job = new (std::nothrow) JpegJob();
  if (!job) return dj.fail(DECODE_NO_MEMORY);
  job->decode = &dj;
  // A small file needs no buffer larger than itself.
  struct stat st {};
  size_t capacity = kChunkBytes;
  if (fstat(fileno(file), &st) == 0 && st.st_size > 0 && static_cast<size_t>(st.st_size) < capacity)
    capacity = static_cast<size_t>(st.st_size) + 2;  // room for the EOI a short file is given
  job->source.buffer = static_cast<JOCTET*>(malloc(capacity));
  job->source.capacity = capacity;
  if (!job->source.buffer) {
    IVLOG_E("no memory to read the file");
    delete job;
    return dj.fail(DECODE_NO_MEMORY);
  }
  volatile bool ok = false;
  if (setjmp(job->err.jump) == 0) {
    setUp(*job, file, dj.memoryLimit);
    jpeg_decompress_struct& cinfo = job->cinfo;
    jpeg_read_header(&cinfo, TRUE);
    if (!imageSizeAcceptable(cinfo.image_width, cinfo.image_height)) {
      IVLOG_E("refused %u x %u", cinfo.image_width, cinfo.image_height);
      delete job;
      return dj.fail(DECODE_TOO_LARGE);
    }
    job->totalBlocks = blockCount(&cinfo);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // The picture is reduced further after decoding, so the smoother chroma
    // upsampling buys nothing visible; the merged one is cheaper.
    cinfo.do_fancy_upsampling = FALSE;
    // Smoothing would read neighbouring blocks' coefficients that a compact
    // buffer does not keep; a complete file never needs it.
    cinfo.do_block_smoothing = FALSE;
    chooseScale(&cinfo, outW, outH);
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    if (!cmyk && w == outW && h == outH) {
      // The DCT scale gives the target size itself: libjpeg writes straight
      // into the output, with no row buffer and no copy. Rows a short file
      // never delivers are made transparent, like the resampler's finish().
      JSAMPROW pointers[16];
      const int batch =
          cinfo.rec_outbuf_height > 0 && cinfo.rec_outbuf_height < 16 ? cinfo.rec_outbuf_height : 1;
      while (cinfo.output_scanline < cinfo.output_height) {
        if (dj.stopped()) leave(reinterpret_cast<j_common_ptr>(&cinfo), DECODE_CANCELLED);
        const int y = static_cast<int>(cinfo.output_scanline);
        const int n = batch < h - y ? batch : h - y;
        for (int i = 0; i < n; ++i) pointers[i] = out + static_cast<size_t>(y + i) * w * 4;
        if (jpeg_read_scanlines(&cinfo, pointers, static_cast<JDIMENSION>(n)) == 0) break;
      }
      const size_t done = cinfo.output_scanline;
      if (done < static_cast<size_t>(h))
        memset(out + done * w * 4, 0, (static_cast<size_t>(h) - done) * w * 4);
      jpeg_abort_decompress(&cinfo);
      delete job;
      return true;
    }
    const int batch = cinfo.rec_outbuf_height > 0 ? cinfo.rec_outbuf_height : 1;
    job->resampler = new (std::nothrow) Resampler(w, h, outW, outH, out);
    job->rows = static_cast<uint8_t*>(malloc(static_cast<size_t>(w) * 4 * batch));
    if (cmyk) job->converted = static_cast<uint8_t*>(malloc(static_cast<size_t>(w) * 4));
    if (!job->resampler || !job->resampler->ok() || !job->rows || (cmyk && !job->converted)) {
      IVLOG_E("no memory for a %d x %d decode", w, h);
      delete job;
      return dj.fail(DECODE_NO_MEMORY);
    }
    JSAMPROW pointers[16];
    for (int i = 0; i < batch && i < 16; ++i) pointers[i] = job->rows + static_cast<size_t>(i) * w * 4;
    while (cinfo.output_scanline < cinfo.output_height) {
      if (dj.stopped()) leave(reinterpret_cast<j_common_ptr>(&cinfo), DECODE_CANCELLED);
      const int got = static_cast<int>(jpeg_read_scanlines(&cinfo, pointers, batch < 16 ? batch : 16));
      if (got <= 0) break;
      for (int i = 0; i < got; ++i) {
        if (cmyk) {
          cmykToBgra(pointers[i], job->converted, w, cinfo.saw_Adobe_marker);
          job->resampler->pushRow(job->converted);
        } else {
          job->resampler->pushRow(pointers[i]);
        }
      }
    }
    job->resampler->finish();
    // The rest of the file (trailing markers) is of no interest.
    jpeg_abort_decompress(&cinfo);
    ok = true;
  } else {
    dj.fail(job->err.status);
  }
  delete job;
  return ok;
}

}  // namespace BitmapFactory
