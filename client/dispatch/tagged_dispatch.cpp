// Tagged items from the text stream, and the diversion of text into popup windows.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/events/button_tags.h"
#include "core/log.h"

dispatch_router::dispatch_router(dispatch_window& window, TConfig& config) : window_(window), config_(config) {
  // The figures start from nothing with the next session, so its first ones are a change.
  clear_experience_on_disconnect_ =
      events_.subscribe<disconnected_event>([this](const disconnected_event&) { experience_.clear(); });
}

void dispatch_router::process_tagged_data(const char* name, const char* data, int length) {
  if (!name) name = "";
  if (!data) {
    data = "";
    length = 0;
  }
  if (std::strcmp(name, "map") == 0) {
    events_.publish(map_text_event{data, length});
  } else if (std::strcmp(name, "group") == 0) {
    events_.publish(group_event{data});
  } else if (std::strcmp(name, "xpp") == 0) {
    process_exp_figures(data);
  } else if (std::strcmp(name, "sound") == 0) {
    // "//soundtest NAME": the soundpack plays NAME as if the server had sent it.
    if (*data) events_.publish(sound_event{data});
  } else if (std::strcmp(name, "icons") == 0) {
    process_icon_flags(data);
  } else if (std::strcmp(name, "append") == 0) {
    divert_to_popup(data, false);
  } else if (std::strcmp(name, "unappend") == 0) {
    end_append();
  } else if (std::strcmp(name, "divert") == 0) {
    divert_to_popup(data, true);
  } else if (std::strcmp(name, "undivert") == 0) {
    end_divert();
  } else if (const button_tag tag = parse_button_tag(name); tag.kind == button_tag_kind::fkey) {
    events_.publish(function_key_defined_event{name, data});
  } else if (tag.kind != button_tag_kind::none) {
    events_.publish(hint_defined_event{name, data});
  } else if (debug_level > 1) {
    log_printf("Warning in krel_mw::process_tagged_data(), no handler for tag '%s'.\n", name);
  }
}

// "//icons 1 0 1 0 0": the five status icons on or off, as the "iconbar" message sets them.
void dispatch_router::process_icon_flags(const char* data) {
  status_icons_event event;
  const char* p = data;
  for (int& icon : event.icons) {
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    if (end == p) break;
    icon = value != 0;
    p = end;
  }
  events_.publish(event);
}

void dispatch_router::process_exp_figures(const char* data) {
  if (!experience_.update(data)) return;
  experience_event event;
  for (int i = 0; i < experience_event::slot_count; ++i) event.slots[i] = experience_.slot(i);
  event.repaint = config_.get("exp_display") != 0;
  events_.publish(event);
}

void dispatch_router::divert_to_popup(const char* name, bool clear) {
  output_display* display = window_.find_named_display(name);
  if (!display) {
    diverted_ = nullptr;
    main_output().reset_colors();
    main_output().write_ansi("\n");
    main_output().write_ansi("Sorry, no popup window by that name has been defined.\n");
    main_output().write_ansi("\n");
    main_output().refresh_display();
    return;
  }
  diverted_ = display;
  if (clear) {
    // The diverted text collects unseen and replaces the window's content at "undivert".
    display->suspend_updates();
    display->clear_all();
  }
}

void dispatch_router::end_append() {
  output_target().refresh_display();
  output_target().scroll_to_end();
  diverted_ = nullptr;
}

void dispatch_router::end_divert() {
  output_target().refresh_display();
  int top = output_target().top_line();
  output_target().resume_updates();
  output_target().set_top_line(top);
  diverted_ = nullptr;
}

void dispatch_router::begin_text_batch() { main_output().clear_dirty(); }

void dispatch_router::end_text_batch() {
  if (main_output().is_dirty()) main_output().refresh_display();
  events_.publish(text_batch_end_event{});
}
