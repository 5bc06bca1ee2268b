/*
 * TConfig keeps the built-in default_, at most one character configuration in loaded_, and
 * current_, which points at one of the two. get_or_load saves the old loaded_ before it replaces
 * it, and moves current_ along when current_ pointed at the old one. Every change reaches the
 * windows through observer_, or through silent_observer_ when none is attached, so no caller has
 * to test for null. switch_character_config applies themes, then settings, then fonts, and then
 * copies back the fonts the windows report.
 */
#include "client/config/tconfig.h"

#include "client/config/character_config_file.h"
#include "core/log.h"

// observer_ is still null here, so default_ gets its fonts from silent_observer_; set_observer
// later copies the real fonts in use into default_.
TConfig::TConfig(krel_client_system_config& system) : system_(&system) { fill_defaults(default_); }

// own_system_ is declared before system_, so it is already built when system_ takes its pointer.
TConfig::TConfig() : own_system_(std::make_unique<krel_client_system_config>()), system_(own_system_.get()) {
  fill_defaults(default_);
}

void TConfig::fill_defaults(character_config& config) {
  krel_font_choice text;
  krel_font_choice button;
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  if (windows.fonts_in_use(text, button)) config.load_defaults(&text, &button);
  else config.load_defaults(nullptr, nullptr);
  // Without this link the configuration could not read or hold values for keys that parts
  // register.
  config.extra_keys = &extra_keys_;
}

bool TConfig::register_key(extra_config_key key) {
  const std::string element = key.element;
  if (!extra_keys_.add(std::move(key))) {
    if (debug_level > 0) log_printf("Error in TConfig::register_key(), element '%s' is taken.\n", element.c_str());
    return false;
  }
  // Nothing to reread when no named configuration is loaded or it already holds the element.
  // Otherwise only this element is taken from a fresh read of the file, so unsaved in-memory
  // changes to other keys survive.
  if (!loaded_ || loaded_->name.empty() || loaded_->extra.count(element)) return true;
  character_config reread;
  reread.extra_keys = &extra_keys_;
  if (load_config_file(system_->config_directory(), loaded_->name.c_str(), reread)) {
    auto found = reread.extra.find(element);
    if (found != reread.extra.end()) loaded_->extra[element] = found->second;
  }
  return true;
}

void TConfig::set_observer(character_config_observer* observer) {
  observer_ = observer;
  krel_font_choice text;
  krel_font_choice button;
  if (observer_ && observer_->fonts_in_use(text, button)) {
    default_.font = text.description;
    default_.font_size = text.point_size;
    default_.button_font = button.description;
    default_.button_font_lsize = button.point_size;
  }
}

character_config* TConfig::get_or_load(const char* name) {
  // An empty name gives the default without saving or replacing loaded_.
  if (!name || !*name) return &default_;
  if (loaded_ && loaded_->name == name) {
    if (debug_level > 1) log_printf("TConfig::get_or_load() - got already loaded config '%s'.\n", name);
    return loaded_.get();
  }
  // loaded_ is the only slot, so its changes would be lost when fresh replaces it.
  if (loaded_) save_character_config_file();
  auto fresh = std::make_unique<character_config>();
  fill_defaults(*fresh);
  if (!load_config_file(system_->config_directory(), name, *fresh)) {
    // loaded_ is still alive until the move below, so a character without a file inherits the
    // previous character's settings, or the defaults when none was loaded.
    const character_config& base = loaded_ ? *loaded_ : default_;
    if (debug_level > 1) {
      log_printf("TConfig::get_or_load() - creating new config '%s' based on '%s'\n", name, base.name.c_str());
    }
    fresh->copyfrom(base);
    fresh->name = name;
  } else if (debug_level > 1) {
    log_printf("TConfig::get_or_load() - load of config '%s' success.\n", name);
  }
  // This is checked before the move, which destroys the old object. A current_ that pointed at it
  // must follow to the new one; a current_ on default_ stays there. With no loaded_, current_ is
  // never null, so was_current is false.
  bool was_current = current_ == loaded_.get();
  loaded_ = std::move(fresh);
  if (was_current) current_ = loaded_.get();
  return loaded_.get();
}

void TConfig::setup_default_config(const char* name) {
  if (name && *name) {
    if (debug_level > 2) log_printf("TConfig::setup_default_config() - trying to use previous config '%s'.\n", name);
    current_ = get_or_load(name);
  } else {
    if (debug_level > 2) log_printf("TConfig::setup_default_config() - no previous config specified, using default.\n");
    current_ = &default_;
  }
  // Only the fonts are pushed here; the other settings are not applied at boot.
  apply_fonts();
}

void TConfig::save_character_config_file() {
  if (loaded_ && !loaded_->name.empty()) {
    if (debug_level > 2) log_printf("TConfig::save_character_config_file() - config name '%s'\n", loaded_->name.c_str());
    save_config_xml(system_->config_directory(), *loaded_);
  } else if (debug_level > 2) {
    log_printf("TConfig::save_character_config_file() - no config loaded, doing nothing.\n");
  }
}

void TConfig::apply_fonts() {
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  windows.apply_fonts(*current_);
}

void TConfig::switch_character_config(const char* name) {
  current_ = get_or_load(name);
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  windows.apply_themes(*current_);
  windows.status_report_requested();
  apply_character_config();
  apply_fonts();
  krel_font_choice text;
  krel_font_choice button;
  // current_ records the fonts the windows report after applying, not only the ones stored in the
  // file.
  if (windows.fonts_in_use(text, button)) {
    current_->font = text.description;
    current_->font_size = text.point_size;
    current_->button_font = button.description;
    current_->button_font_lsize = button.point_size;
  }
}

void TConfig::apply_character_config() {
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  windows.apply_all_settings(*current_);
  windows.status_report_requested();
  windows.layout_requested();
}

void TConfig::reset_character_config() {
  current_->reset_settings();
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  // These keys get an individual setting_changed before the full apply below.
  static constexpr character_config_key reapplied[] = {
      character_config_key::cmd_pushthrough,    character_config_key::local_echo,
      character_config_key::cmd_separator,      character_config_key::keypad_walking,
      character_config_key::locking_scrollback_enable, character_config_key::url_hotlinking,
      character_config_key::colorflash_enable,
  };
  for (auto key : reapplied) windows.setting_changed(key, *current_);
  windows.status_report_requested();
  apply_character_config();
}

void TConfig::record_popup_geometry(const popup_geometry& entry) { current_->record_popup_geometry(entry); }

popup_geometry TConfig::find_popup_geometry(const char* name) const { return current_->find_popup_geometry(name); }

void TConfig::set(character_config_key key, int value) {
  const auto& info = config_key_info(key);
  // For keys flagged effect_if_changed, an unchanged value causes no notifications.
  if ((info.effects & effect_if_changed) && current_->get(key) == value) return;
  current_->set(key, value);
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  windows.setting_changed(key, *current_);
  if (info.effects & effect_layout) windows.layout_requested();
  if (info.effects & effect_status_report) windows.status_report_requested();
}

// The table's keys win over registered ones; an element neither knows is silently ignored.
void TConfig::set(std::string_view element, int value) {
  if (const auto* info = config_key_by_element(element)) {
    set(info->key, value);
    return;
  }
  const extra_config_key* key = extra_keys_.find(element);
  if (!key) return;
  // The comparison uses the value after the key's sane() adjustment, the same value set_extra
  // stores.
  if ((key->effects & effect_if_changed) && current_->get_extra(element) == key->sane(value)) return;
  current_->set_extra(element, value);
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  windows.registered_key_changed(key->element, *current_);
  if (key->effects & effect_arrange) windows.arrangement_requested();
  if (key->effects & effect_layout) windows.layout_requested();
  if (key->effects & effect_status_report) windows.status_report_requested();
}

void TConfig::set_font(const krel_font_choice& font) {
  current_->font = font.description;
  current_->font_size = font.point_size;
}

void TConfig::set_button_font(const krel_font_choice& font) {
  current_->button_font = font.description;
  current_->button_font_lsize = font.point_size;
}

int TConfig::get_system_audio() const { return system_->get_system_audio_enable(); }

void TConfig::set_system_audio(int enable) {
  krel_client_system_config& system = *system_;
  // An unchanged value does nothing and tells no one.
  if (enable == system.get_system_audio_enable()) return;
  character_config_observer& windows = observer_ ? *observer_ : silent_observer_;
  system.set_system_audio_enable(enable);
  windows.status_report_requested();
  // Enabling is undone when audio output cannot start. For example, with enable 1 and a failing
  // set_audio_output, the stored switch goes back to 0 and system_audio_changed(0) is sent. A
  // failure while disabling changes nothing.
  if (!windows.set_audio_output(enable != 0) && enable) {
    if (debug_level > 0) log_printf("TConfig::SetSystemAudio() - unable to start audio.  Disabling.\n");
    system.set_system_audio_enable(0);
  }
  windows.system_audio_changed(system.get_system_audio_enable());
}
