/*
 * Turns interleaved 16-bit samples into a complete Ogg Vorbis file held in a byte vector.
 * soundgen_encode_ogg sets up libvorbis, puts the three header packets on their own pages, then
 * feeds audio in chunks of up to 1024 frames and appends each finished page. set_granule can
 * overwrite the end-of-stream page's granule when the options ask for a false length.
 */
#include "tools/soundgen/ogg_encode.h"

#include <vorbis/vorbisenc.h>


namespace {

void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Rewrites the granule position of the page and recomputes its checksum.
void set_granule(ogg_page& page, int64_t granule) {
  // The granule sits in header bytes 6 to 13, least significant first; 258 writes 0x02, 0x01, then
  // six zeros.
  for (int i = 0; i < 8; ++i) {
    page.header[6 + i] = static_cast<unsigned char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xff);
  }
  // The page CRC covers the header, so it must be recomputed after the edit or readers reject the
  // page.
  ogg_page_checksum_set(&page);
}

}  // namespace

std::vector<uint8_t> soundgen_encode_ogg(const std::vector<int16_t>& samples, const soundgen_encode_options& options) {
  std::vector<uint8_t> out;
  const int channels = options.channels;
  if (channels < 1) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Unsupported rate, channel or quality settings fail here, giving an empty result as channels
  // below 1 do.
  if (vorbis_encode_init_vbr(&vi, channels, options.rate, options.quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "brindlemark-soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x42524d4b);  // any fixed serial keeps the output reproducible

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&vd, &vc, &header, &header_comment, &header_code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &header_comment);
  ogg_stream_packetin(&os, &header_code);
  // Flushing right after the headers puts them on pages of their own, ahead of any audio page.
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) append_page(out, page);

  // With 2 channels and 5 samples, 2 frames are encoded and the odd last sample is dropped.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  const size_t chunk = 1024;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    size_t count = frames - done < chunk ? frames - done : chunk;
    // A zero count, reached at once for empty input, tells the encoder the stream ends so it emits
    // its final packets.
    if (count == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
      ended = true;
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
      for (size_t f = 0; f < count; ++f) {
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(done + f) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(count));
      done += count;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          // Only the end-of-stream page is rewritten, so earlier pages keep their true granules.
          if (ogg_page_eos(&page) && options.claimed_last_granule >= 0) set_granule(page, options.claimed_last_granule);
          append_page(out, page);
        }
      }
    }
  }
  // Pages still buffered are forced out here, and the end-of-stream page may be among them, hence
  // the same check.
  while (ogg_stream_flush(&os, &page)) {
    if (ogg_page_eos(&page) && options.claimed_last_granule >= 0) set_granule(page, options.claimed_last_granule);
    append_page(out, page);
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
