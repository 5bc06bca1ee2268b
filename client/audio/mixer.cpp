#include "client/audio/mixer.h"

#include <portaudio.h>

#include "client/audio/audio_objects.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr int audio_subsystem = krel_subsystem_client_audio_playout;

void destroy_list(krel_audio_object*& head) {
  while (head) {
    krel_audio_object* next = head->next;
    delete head;
    head = next;
  }
}

int count_list(const krel_audio_object* head) {
  int count = 0;
  for (; head; head = head->next) ++count;
  return count;
}

int portaudio_callback(const void*, void* output, unsigned long frame_count, const PaStreamCallbackTimeInfo*,
                       PaStreamCallbackFlags, void* mixer) {
  return static_cast<krel_mixer*>(mixer)->mix(static_cast<int16_t*>(output), frame_count) ==
                 krel_mix_result::keep_going
             ? paContinue
             : paComplete;
}

}  // namespace

void krel_mixer::shut_down() {
  release();
  // A stream whose stop failed is still open: the library's last terminate closes it, so no
  // callback runs on this object once it is gone.
  while (initialisations_ > 0) terminate_library();
  stream_ = nullptr;
  enabled_ = 0;
  destroy_list(active_list_);
  destroy_list(finished_list_);
}

void krel_mixer::terminate_library() {
  Pa_Terminate();
  if (initialisations_ > 0) --initialisations_;
}

// The report of a failed stop or close terminates the library once; when that was its last
// initialisation the library has closed the stream itself, and the pointer must not be used again.
void krel_mixer::report_stream_failure(const char* function_name, const char* message, int err) {
  report_error(function_name, message, err);
  if (initialisations_ == 0) stream_ = nullptr;
}

// Stops and closes the stream; a failure leaves it recorded so a later release can try again.
void krel_mixer::stop_and_close(const char* function_name) {
  if (!stream_) return;
  PaError err = Pa_StopStream(stream_);
  if (err != paNoError) {
    report_stream_failure(function_name, "unable to stop stream", err);
    return;
  }
  err = Pa_CloseStream(stream_);
  if (err != paNoError) {
    report_stream_failure(function_name, "unable to close stream", err);
    return;
  }
  stream_ = nullptr;
  // A stream stopped before its first callback would otherwise leave the startup pending for
  // ever, and every later start would be refused as "already in progress".
  startup_pending_ = 0;
}

// Steps 4 to 10 of starting: the library, the device and the stream. Returns the failure's
// message and code, or null on success.
const char* krel_mixer::open_stream(int& code) {
  // Counted first: the failure report terminates once whether or not the initialisation worked.
  ++initialisations_;
  code = Pa_Initialize();
  if (code != paNoError) return "unable to initialize";
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) {
    code = 0;
    return "no device available";
  }
  krel_string_buffer notice;
  notice.appendf("start_audio_internal() - got audio device index %d.", device);
  library_code_notify(notice.text(), krel_notice_info, audio_subsystem);
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (!info) {
    code = 0;
    return "bad device index";
  }
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = 2;
  parameters.sampleFormat = paInt16;
  parameters.suggestedLatency = info->defaultLowOutputLatency;
  parameters.hostApiSpecificStreamInfo = nullptr;
  notice.reset();
  notice.appendf("Requested output latency = %.4f seconds, %d frames per buffer.", parameters.suggestedLatency,
                 krel_audio_frames_per_buffer);
  library_code_notify(notice.text(), krel_notice_info, audio_subsystem);
  PaStream* opened = nullptr;
  code = Pa_OpenStream(&opened, nullptr, &parameters, krel_audio_sample_rate, krel_audio_frames_per_buffer,
                       paClipOff | paDitherOff, portaudio_callback, this);
  if (code != paNoError) return "unable to open stream";
  stream_ = opened;
  code = Pa_StartStream(stream_);
  if (code != paNoError) return "unable to start stream";
  return nullptr;
}

int krel_mixer::start() {
  if (startup_pending_) {
    library_code_notify("Error in start_audio(), startup already in progress.", krel_notice_sanity, audio_subsystem);
    return 0;
  }
  if (enabled_) {
    library_code_notify("Error in start_audio(), audio already enabled.", krel_notice_sanity, audio_subsystem);
    return 0;
  }
  collect_finished_playouts();
  enabled_ = 1;
  int code = 0;
  const char* failure = open_stream(code);
  if (!failure) {
    startup_pending_ = 1;
    return 1;
  }
  // A stream that opened but did not start is closed rather than forgotten open; before the
  // report, whose terminate may end the library and every stream with it.
  if (stream_) {
    Pa_CloseStream(stream_);
    stream_ = nullptr;
  }
  report_error("start_audio_internal", failure, code);
  startup_pending_ = 0;
  enabled_ = 0;
  return 0;
}

void krel_mixer::stop() {
  if (!enabled_) {
    library_code_notify("Error in stop_audio(), audio not enabled.", krel_notice_sanity, audio_subsystem);
    return;
  }
  enabled_ = 0;
  stop_and_close("release_audio");
  collect_finished_playouts();
}

void krel_mixer::release() {
  stop_and_close("release_audio");
  if (stream_) return;
  // Leave the library as the process found it, so the device list is read afresh if audio is
  // ever started again.
  while (initialisations_ > 0) terminate_library();
}

void krel_mixer::report_error(const char* function_name, const char* message, int code) {
  krel_string_buffer notice;
  if (code != 0) {
    notice.append("Error in ").append(function_name).append("(), '").append(message).append("' - err code ");
    notice.append_int(code).append(" '").append(Pa_GetErrorText(code)).append("'.");
    library_code_notify(notice.text(), krel_notice_sanity, audio_subsystem);
  } else {
    notice.append("Warning in ").append(function_name).append("() - ").append(message).append(".");
    library_code_notify(notice.text(), krel_notice_softfail, audio_subsystem);
  }
  terminate_library();
}

void krel_mixer::add_playout(krel_audio_object* object) {
  if (object) {
    krel_mutex_lock lock(active_mutex_);
    object->next = active_list_;
    active_list_ = object;
  }
  collect_finished_playouts();
}

void krel_mixer::collect_finished_playouts() {
  if (!enabled_) {
    krel_mutex_lock lock(active_mutex_);
    destroy_list(active_list_);
  }
  krel_mutex_lock lock(finished_mutex_);
  destroy_list(finished_list_);
}

krel_mix_result krel_mixer::mix(int16_t* output, unsigned long frame_count) {
  krel_audio_object* ended_head = nullptr;
  krel_audio_object* ended_tail = nullptr;
  {
    krel_mutex_lock lock(active_mutex_);
    for (unsigned long frame = 0; frame < frame_count; ++frame) {
      int32_t left_sum = 0;
      int32_t right_sum = 0;
      krel_audio_object** link = &active_list_;
      while (krel_audio_object* object = *link) {
        int16_t left = 0;
        int16_t right = 0;
        if (object->get_sample(left, right)) {
          left_sum += left;
          right_sum += right;
          link = &object->next;
          continue;
        }
        *link = object->next;
        object->next = nullptr;
        if (ended_tail) {
          ended_tail->next = object;
        } else {
          ended_head = object;
        }
        ended_tail = object;
      }
      output[2 * frame] = soft_clip(left_sum);
      output[2 * frame + 1] = soft_clip(right_sum);
    }
  }
  if (ended_head) {
    krel_mutex_lock lock(finished_mutex_);
    ended_tail->next = finished_list_;
    finished_list_ = ended_head;
  }
  startup_pending_ = 0;
  return enabled_ ? krel_mix_result::keep_going : krel_mix_result::complete;
}

int16_t soft_clip(int32_t x) {
  int32_t y;
  if (x >= 262144) {
    y = 32767;
  } else if (x >= 131072) {
    y = x / 32 + 24576;
  } else if (x >= 65536) {
    y = x / 16 + 20480;
  } else if (x >= 32768) {
    y = x / 8 + 16384;
  } else if (x >= 16384) {
    y = x / 4 + 12288;
  } else if (x > -16384) {
    y = x;
  } else if (x > -32768) {
    y = x / 4 - 12288;
  } else if (x > -65536) {
    y = x / 8 - 16384;
  } else if (x > -131072) {
    y = x / 16 - 20480;
  } else if (x > -262144) {
    y = x / 32 - 24575;
  } else {
    y = -32767;
  }
  return static_cast<int16_t>(y);
}

int krel_mixer::active_playout_count() {
  krel_mutex_lock lock(active_mutex_);
  return count_list(active_list_);
}

int krel_mixer::finished_playout_count() {
  krel_mutex_lock lock(finished_mutex_);
  return count_list(finished_list_);
}
