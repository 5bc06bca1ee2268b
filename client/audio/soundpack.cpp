/*
 * Turns a sound name from the server into a playout. parse_audio_tag cuts the first word and asks
 * get_sound_data for an entry. get_sound_data checks the name, then finds or creates the entry
 * under the mutex. It tries the custom folder and then the soundpack folder through
 * load_from_file, which decodes, checks, fades and stores the clip. The mutex guards entries_,
 * cached_bytes_ and the use clock. trim_cache runs before and after each load, so the cache drops
 * its oldest idle clips to stay within budget.
 */
#include "client/audio/soundpack.h"

#include <cstdlib>
#include <cstring>

#include "client/audio/mixer.h"
#include "client/audio/ogg_decode.h"
#include "client/audio/sound_name.h"
#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

namespace {

// Joins two bytes, low byte first, into a signed 16-bit value: bytes 0xff, 0x7f give 32767, and
// 0x00, 0x80 give -32768.
int16_t read_sample(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Stores the low 16 bits of value, low byte first; a value outside the int16 range wraps rather
// than clamps.
void write_sample(uint8_t* p, int32_t value) {
  uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  p[0] = static_cast<uint8_t>(bits & 0xff);
  p[1] = static_cast<uint8_t>(bits >> 8);
}

// Holds a log-safe copy of a server-given name, with control bytes shown as '?' and the text cut
// at 5999 characters.
struct log_text {
  explicit log_text(const char* text) { krel_sound_name_for_log(text, value, sizeof value); }
  char value[6000];
};

}  // namespace

krel_sound_entry::~krel_sound_entry() = default;

void krel_soundpack::parse_audio_tag(const char* text) {
  if (!text) return;
  int length = 0;
  while (text[length] && !is_word_separator(text[length]) && length < krel_string_buffer::default_capacity) ++length;
  krel_string_buffer name;
  name.append(text, static_cast<size_t>(length));
  // Ended playouts give back their counts first, so their clips may leave the cache.
  mixer_.collect_finished_playouts();
  krel_sound_entry* entry = get_sound_data(name.text());
  if (!entry) {
    if (debug_level >= 1) {
      log_text shown(text);
      log_printf("krel_soundpack::parse_audio_tag - no sound available for '%s'\n", shown.value);
    }
    return;
  }
  // The counter counts playouts still sounding, so a fourth request for the same sound while three
  // play is dropped.
  if (entry->counter.value() >= max_simultaneous_playouts) {
    if (debug_level >= 3) {
      log_printf("krel_soundpack::parse_audio_tag() - too many simultaneous playouts of '%s'\n", entry->key);
    }
    return;
  }
  if (entry->channels() == 1) {
    // Each playout shares the clip and the entry's counter, so the clip outlives its entry's drop
    // from the cache while it plays.
    mixer_.add_playout(new krel_audio_playout_mono_memory(entry->clip, &entry->counter));
  } else if (entry->channels() == 2) {
    mixer_.add_playout(new krel_audio_playout_stereo_memory(entry->clip, &entry->counter));
  } else if (debug_level >= 1) {
    log_printf("krel_soundpack::parse_audio_tag() - data for '%s' has %d channel format?\n", entry->key,
               entry->channels());
  }
}

krel_sound_entry* krel_soundpack::get_sound_data(const char* name) {
  // Checked before the name becomes part of any path or key, so a refused name never creates an
  // entry.
  if (const char* refusal = krel_sound_name_refusal(name)) {
    if (debug_level >= 1) {
      log_text shown(name);
      log_printf("Warning in krel_soundpack::get_sound_data() - refusing sound name '%s', %s.\n", shown.value,
                 refusal);
    }
    return nullptr;
  }
  krel_string_buffer key;
  key.append("soundpack/").append(name).append(".ogg");
  krel_sound_entry* entry = nullptr;
  {
    krel_mutex_lock lock(mutex_);
    entry = find_locked(key.text());
    // Only a new name is refused at the limit; names already known keep working. The warning is
    // logged once.
    if (!entry && entries_.size() >= max_entries) {
      if (!limit_reported_ && debug_level >= 1) {
        log_printf("Warning in krel_soundpack::get_sound_data() - %d sound names known, refusing new ones.\n",
                   int(max_entries));
      }
      limit_reported_ = true;
      return nullptr;
    }
    if (!entry) {
      auto created = std::make_unique<krel_sound_entry>();
      safe_strcpy(created->key, key.text(), krel_sound_entry::key_size);
      // Entries are only appended, each in its own unique_ptr, so this pointer stays valid after
      // the lock is released even as the vector grows.
      entry = created.get();
      entries_.push_back(std::move(created));
    }
    entry->last_used = ++use_clock_;
  }
  // Before a load too: the clip about to be decoded then fits beside what is left.
  trim_cache(entry);
  // "weather/rain" is tried first as folder/soundpack/custom/rain.ogg: only the part after the
  // first slash is used. If that file is found but unusable, the state is reset to not_loaded, so
  // the normal location is still tried.
  if (entry->state == krel_sound_state::not_loaded) {
    const char* slash = std::strchr(name, '/');
    krel_string_buffer custom;
    custom.append(folder_.c_str()).append("/soundpack/custom/").append(slash ? slash + 1 : name).append(".ogg");
    if (load_from_file(entry, custom.text())) {
      entry->state =
          entry->state == krel_sound_state::loaded ? krel_sound_state::loaded_custom : krel_sound_state::not_loaded;
    } else if (debug_level >= 3) {
      log_printf(
          "krel_soundpack::get_sound_data() - unable to open custom soundpack file '%s'.  Falling back to normal "
          "locations.\n",
          entry->key);
    }
  }
  if (entry->state == krel_sound_state::loaded_custom) {
    if (debug_level >= 3) log_printf("krel_soundpack::get_sound_data() - got custom sound '%s'.\n", name);
    return entry;
  }
  // A missing file leaves the state not_loaded, so it is looked for again on the next request; an
  // unusable one stays unusable.
  if (entry->state == krel_sound_state::not_loaded) {
    krel_string_buffer path;
    path.append(folder_.c_str()).append("/").append(entry->key);
    if (!load_from_file(entry, path.text())) {
      if (debug_level >= 3) log_printf("krel_soundpack::get_sound_data() - file '%s' not found.\n", entry->key);
      return nullptr;
    }
    if (entry->state == krel_sound_state::loaded) {
      if (debug_level >= 3) log_printf("krel_soundpack::get_sound_data() - loaded sound '%s'.\n", entry->key);
      return entry;
    }
    if (debug_level >= 3) log_printf("krel_soundpack::get_sound_data() - file '%s' failed decode.\n", entry->key);
    return nullptr;
  }
  return entry->state == krel_sound_state::loaded ? entry : nullptr;
}

int krel_soundpack::load_from_file(krel_sound_entry* entry, const char* path) {
  // The probe tells a missing file (0, try elsewhere) apart from a present one that fails to
  // decode (1 with state unusable).
  FILE* probe = krel_fopen(path, "rb");
  if (!probe) return 0;
  krel_fclose(probe);
  krel_ogg_decode_result result;
  int code = krel_ogg_decode_from_file_to_memory(path, max_decoded_bytes, &result);
  if (code == krel_ogg_cannot_open) {
    if (debug_level >= 2) log_printf("Error in krel_soundpack::load_from_file() - cannot open '%s'.\n", path);
    return 0;
  }
  if (code != krel_ogg_ok) {
    if (debug_level >= 2) {
      if (code == krel_ogg_bad_format) {
        log_printf("Error in krel_soundpack::load_from_file() - bad file format for '%s'.\n", path);
      } else if (code == krel_ogg_too_large) {
        log_printf("Error in krel_soundpack::load_from_file() - file '%s' exceeds available decode space.\n", path);
      } else {
        log_printf("Error in krel_soundpack::load_from_file() - decode failed for file '%s'.\n", path);
      }
    }
    entry->state = krel_sound_state::unusable;
    return 1;
  }
  // Only 44100 Hz mono or stereo is kept; the decoded buffer is freed here, because no clip takes
  // ownership of it.
  if (result.rate != required_rate || (result.channels != 1 && result.channels != 2)) {
    if (debug_level >= 2) {
      if (result.rate != required_rate) {
        log_printf("Error in krel_soundpack::load_from_file() - file '%s' had unusable sample rate %d.\n", path,
                   result.rate);
      } else {
        log_printf("Error in krel_soundpack::load_from_file() - file '%s' had unusable channel count %d.\n", path,
                   result.channels);
      }
    }
    std::free(result.data);
    entry->state = krel_sound_state::unusable;
    return 1;
  }
  krel_apply_fades(result.data, result.size, result.channels, result.rate);
  store_clip(entry, std::make_shared<const krel_decoded_clip>(result.data, static_cast<uint32_t>(result.size),
                                                              result.channels));
  entry->state = krel_sound_state::loaded;
  // The second trim keeps this entry and may drop others now that the new clip's bytes are
  // counted.
  trim_cache(entry);
  return 1;
}

void krel_soundpack::store_clip(krel_sound_entry* entry, std::shared_ptr<const krel_decoded_clip> clip) {
  krel_mutex_lock lock(mutex_);
  // Both sizes are applied under the lock, so cached_bytes_ always equals the sum of the cached
  // clips' sizes.
  if (entry->clip) cached_bytes_ -= entry->clip->size;
  entry->clip = std::move(clip);
  if (entry->clip) cached_bytes_ += entry->clip->size;
}

void krel_soundpack::trim_cache(const krel_sound_entry* keep) {
  krel_mutex_lock lock(mutex_);
  // Each pass drops the idle clip with the smallest last_used; the loop stops early when only the
  // kept or sounding clips are left.
  while (cached_bytes_ > cache_limit_) {
    krel_sound_entry* oldest = nullptr;
    for (const auto& candidate : entries_) {
      if (!candidate->clip || candidate.get() == keep) continue;
      // A sounding clip would survive in its playouts anyway; dropping it would only mean a
      // second copy when it is played again.
      if (candidate->counter.value() > 0) continue;
      if (!oldest || candidate->last_used < oldest->last_used) oldest = candidate.get();
    }
    if (!oldest) return;
    if (debug_level >= 3) {
      log_printf("krel_soundpack::trim_cache() - dropping decoded sound '%s' (%u bytes) to stay within %zu bytes.\n",
                 oldest->key, oldest->clip->size, cache_limit_);
    }
    cached_bytes_ -= oldest->clip->size;
    oldest->clip.reset();
    // Looked up afresh when next played, the custom folder first, as on its first request.
    oldest->state = krel_sound_state::not_loaded;
  }
}

size_t krel_soundpack::cached_bytes() {
  krel_mutex_lock lock(mutex_);
  return cached_bytes_;
}

krel_sound_entry* krel_soundpack::find_entry(const char* key) {
  krel_mutex_lock lock(mutex_);
  return find_locked(key);
}

int krel_soundpack::entry_count() {
  krel_mutex_lock lock(mutex_);
  return static_cast<int>(entries_.size());
}

// The caller must hold mutex_. The search runs newest first, and the first match by exact key is
// returned.
krel_sound_entry* krel_soundpack::find_locked(const char* key) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (std::strcmp((*it)->key, key) == 0) return it->get();
  }
  return nullptr;
}

void krel_apply_fades(uint8_t* data, long size, int channels, int rate) {
  if (!data || channels < 1) return;
  // n is the number of interleaved values in 5 ms: 44100 Hz stereo gives 44100 * 2 * 5 / 1000 =
  // 441.
  long n = static_cast<long>(rate) * channels * 5 / 1000;
  long values = size / 2;
  long frames = size / channels / 2;
  // The clip is left untouched when n is under 1 or when it has fewer frames than n.
  if (n < 1 || frames < n) return;
  // Value i is scaled by i/n, so the first value becomes 0 and the scale rises toward full.
  for (long i = 0; i < n; ++i) {
    uint8_t* p = data + 2 * i;
    write_sample(p, static_cast<int32_t>(i * read_sample(p) / n));
  }
  // Counting back from the last value, value j from the end is scaled by j/n, so the final value
  // becomes 0.
  for (long j = 0; j < n; ++j) {
    uint8_t* p = data + 2 * (values - 1 - j);
    write_sample(p, static_cast<int32_t>(j * read_sample(p) / n));
  }
}
