#include "client/audio/ogg_decode.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr int oggdec_subsystem = krel_subsystem_oggdec;
constexpr long read_piece = 4096;

void notify(const char* text, int categories) { library_code_notify(text, categories, oggdec_subsystem); }

size_t read_stream(void* buffer, size_t size, size_t count, void* source) {
  return std::fread(buffer, size, count, static_cast<FILE*>(source));
}

int seek_stream(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}

long tell_stream(void* source) { return static_cast<long>(ftello(static_cast<FILE*>(source))); }

// The stream belongs to the caller, so vorbisfile is given no close callback.
const ov_callbacks stream_callbacks = {read_stream, seek_stream, nullptr, tell_stream};

int fail(krel_ogg_decode_result* result, int code) {
  std::free(result->data);
  result->data = nullptr;
  result->size = 0;
  result->code = code;
  return code;
}

// Reads decoded samples into the buffer until it is full or the stream ends. 0, or the code.
int read_samples(OggVorbis_File& vf, krel_ogg_decode_result* result, long estimated) {
  char* buffer = reinterpret_cast<char*>(result->data);
  long total = 0;
  int section = 0;
  while (total < estimated) {
    long want = estimated - total < read_piece ? estimated - total : read_piece;
    long got = ov_read(&vf, buffer + total, static_cast<int>(want), 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      notify("Warning in krel_ogg_decode_from_file_to_memory() - error in ogg bitstream.", krel_notice_perr);
      return krel_ogg_bad_format;
    }
    total += got;
  }
  if (total >= estimated) {
    // Full: one more read shows whether the stream held more than its length said. What it
    // holds beyond the length is never decoded into the clip.
    char spare[read_piece];
    long extra = ov_read(&vf, spare, static_cast<int>(read_piece), 0, 2, 1, &section);
    if (extra > 0) {
      krel_string_buffer notice;
      notice.appendf(
          "Warning in krel_ogg_decode_from_file_to_memory() - read data past end of buffer?  Got %ld, expected %ld.",
          total + extra, estimated);
      notify(notice.text(), krel_notice_pwarn);
    }
  }
  if (total != estimated) {
    krel_string_buffer notice;
    notice.appendf("Warning in krel_ogg_decode_from_file_to_memory() - done reading, total size %ld, expected %ld.",
                   total, estimated);
    notify(notice.text(), krel_notice_pwarn);
  }
  result->size = total;
  return krel_ogg_ok;
}

// A chained file whose links differ in rate or channel count would be read as one layout and
// played wrongly, so it counts as a bad file.
bool links_agree(OggVorbis_File& vf, const vorbis_info& first) {
  long links = ov_streams(&vf);
  for (long link = 0; link < links; ++link) {
    vorbis_info* info = ov_info(&vf, static_cast<int>(link));
    if (!info || info->rate != first.rate || info->channels != first.channels) return false;
  }
  return true;
}

}  // namespace

int krel_ogg_decode_from_stream_to_memory(FILE* file, long maximum, krel_ogg_decode_result* result) {
  *result = krel_ogg_decode_result{};
  if (maximum < 1024) {
    notify("krel_ogg_decode_from_file_to_memory() - max size smaller than 1024 bytes.", krel_notice_softfail);
    return fail(result, krel_ogg_too_large);
  }
  if (!file) return fail(result, krel_ogg_cannot_open);
  OggVorbis_File vf;
  if (ov_open_callbacks(file, &vf, nullptr, 0, stream_callbacks) < 0) {
    notify("Warning in krel_ogg_decode_from_file_to_memory() - not an Ogg bitstream?", krel_notice_perr);
    return fail(result, krel_ogg_bad_format);
  }
  int code = krel_ogg_ok;
  vorbis_info* info = ov_info(&vf, -1);
  if (!info) {
    notify("Warning in krel_ogg_decode_from_file_to_memory() - unable to fetch vfile info.", krel_notice_perr);
    code = krel_ogg_bad_format;
  } else {
    result->rate = static_cast<int>(info->rate);
    result->channels = info->channels;
    // The length comes from the file's own granule positions, so it is checked before it
    // decides an allocation: a negative length (an unseekable or broken stream) is a bad file,
    // and the product is formed only once it cannot overflow.
    ogg_int64_t frames = ov_pcm_total(&vf, -1);
    if (frames < 0 || info->channels < 1 || !links_agree(vf, *info)) {
      notify("Warning in krel_ogg_decode_from_file_to_memory() - unable to fetch vfile info.", krel_notice_perr);
      code = krel_ogg_bad_format;
    } else if (frames > maximum || frames * info->channels * 2 > maximum) {
      const ogg_int64_t limit = INT64_MAX / 2 / info->channels;  // a claimed length may be absurd
      long long estimated = frames <= limit ? frames * info->channels * 2 : INT64_MAX;
      krel_string_buffer notice;
      notice.appendf(
          "Warning in krel_ogg_decode_from_file_to_memory() - file is too large for constraint, estimated size %lld.",
          estimated);
      notify(notice.text(), krel_notice_perr);
      code = krel_ogg_too_large;
    } else {
      long estimated = static_cast<long>(frames * info->channels * 2);
      result->data = static_cast<uint8_t*>(std::malloc(estimated > 0 ? estimated : 1));
      code = result->data ? read_samples(vf, result, estimated) : krel_ogg_bad_format;
    }
  }
  ov_clear(&vf);
  if (code != krel_ogg_ok) return fail(result, code);
  result->code = krel_ogg_ok;
  return krel_ogg_ok;
}

int krel_ogg_decode_from_file_to_memory(const char* path, long maximum, krel_ogg_decode_result* result) {
  if (maximum < 1024) return krel_ogg_decode_from_stream_to_memory(nullptr, maximum, result);
  FILE* file = krel_fopen(path, "rb");
  if (!file) {
    *result = krel_ogg_decode_result{};
    krel_string_buffer notice;
    notice.appendf("Warning in krel_ogg_decode_from_file_to_memory() - unable to open file '%s'.",
                   path ? path : "(null)");
    notify(notice.text(), krel_notice_perr);
    return fail(result, krel_ogg_cannot_open);
  }
  int code = krel_ogg_decode_from_stream_to_memory(file, maximum, result);
  krel_fclose(file);
  return code;
}
