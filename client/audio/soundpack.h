// The soundpack: sound names from the game server become decoded clips. A name is looked up first
// in the user's custom folder, then in the soundpack folder of the configuration directory; at
// most three playouts of one sound sound at the same time. Decoded clips are cached within a byte
// budget: when a new one would pass it, the least recently played clips that are not sounding
// are dropped, and a dropped sound is decoded again when it is next played.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/audio/audio_objects.h"
#include "core/threads.h"

class krel_mixer;

enum class krel_sound_state : int {
  not_loaded = 0,     // never tried, or its file was missing (tried again on the next request)
  loaded = 3,         // from the soundpack folder
  loaded_custom = 5,  // from the custom folder
  unusable = 99,      // found but undecodable or of the wrong shape; never tried again
};

struct krel_sound_entry {
  static constexpr int key_size = 1000;

  krel_sound_entry() = default;
  krel_sound_entry(const krel_sound_entry&) = delete;
  krel_sound_entry& operator=(const krel_sound_entry&) = delete;
  ~krel_sound_entry();

  // The decoded clip while it is cached; null before loading, once unusable and once dropped.
  const uint8_t* data() const { return clip ? clip->data : nullptr; }
  uint32_t size() const { return clip ? clip->size : 0; }
  int channels() const { return clip ? clip->channels : 0; }

  std::shared_ptr<const krel_decoded_clip> clip;
  char key[key_size] = {};  // "soundpack/" + name + ".ogg"
  krel_sound_state state = krel_sound_state::not_loaded;
  krel_playout_counter counter;
  uint64_t last_used = 0;  // the soundpack's use clock when last requested
};

class krel_soundpack {
 public:
  static constexpr long max_decoded_bytes = 1764000;  // ten seconds of 44100 Hz 16-bit stereo
  static constexpr int required_rate = 44100;
  static constexpr int max_simultaneous_playouts = 3;
  // Every name the server plays keeps an entry (over a kilobyte, searched on each request); a
  // server naming endless sounds that do not exist stops adding them here.
  static constexpr size_t max_entries = 1024;
  // About forty of the longest clips, or hundreds of ordinary ones.
  static constexpr size_t default_cache_bytes = 64 * 1024 * 1024;

  // Plays through mixer; sounds are looked up under folder (the configuration directory; empty
  // means the working directory). mixer outlives the soundpack's playouts.
  krel_soundpack(krel_mixer& mixer, std::string folder, size_t cache_bytes = default_cache_bytes)
      : mixer_(mixer), folder_(folder.empty() ? std::string(".") : std::move(folder)), cache_limit_(cache_bytes) {}

  // Plays the sound named by the first word of text (the rest is ignored).
  void parse_audio_tag(const char* text);
  // The entry of a usable clip for name, or null.
  krel_sound_entry* get_sound_data(const char* name);
  // 0 when the file cannot be opened (taken as missing); 1 when it was found, its state saying
  // whether it was usable.
  int load_from_file(krel_sound_entry* entry, const char* path);

  // For tests: the entry with this key, or null; the number of entries.
  krel_sound_entry* find_entry(const char* key);
  int entry_count();
  // Decoded bytes held by the cache, sounding clips included; the budget.
  size_t cached_bytes();
  size_t cache_limit() const { return cache_limit_; }

 private:
  krel_sound_entry* find_locked(const char* key);
  void store_clip(krel_sound_entry* entry, std::shared_ptr<const krel_decoded_clip> clip);
  // Drops the least recently used clips that are not sounding (never keep) until the cache is
  // within its budget or only sounding clips are left.
  void trim_cache(const krel_sound_entry* keep);

  krel_mixer& mixer_;
  const std::string folder_;
  krel_mutex mutex_;
  std::vector<std::unique_ptr<krel_sound_entry>> entries_;  // newest last; searched newest first
  bool limit_reported_ = false;
  const size_t cache_limit_;
  size_t cached_bytes_ = 0;
  uint64_t use_clock_ = 0;
};

// 5 ms fades at both ends, so a clip never starts or stops with a click. size in bytes.
void krel_apply_fades(uint8_t* data, long size, int channels, int rate);
