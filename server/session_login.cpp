// A session's life: input limits, the login conversation (name, password, new characters),
// entering the game and leaving it.
#include <algorithm>
#include <cctype>

#include "core/log.h"
#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

namespace {

// receive() adds each chunk's size to bytes_this_second_ and closes the session as soon as the
// running total passes this, 262144 bytes.
constexpr size_t max_bytes_per_second = 256 * 1024;
// Once line tokens run out, each further line counts as dropped; the 201st dropped line closes the
// session.
constexpr int max_dropped_lines_per_second = 200;
// The check is ++long_lines_ > 5, so five over-long lines are answered with a warning and the
// sixth closes.
constexpr int max_long_lines = 5;
// failed_passwords_ reaches 3 on the third wrong password of this session, which closes it.
constexpr int max_password_attempts = 3;
// Both limits apply to the password line's byte count as typed, spaces included, and match the 5
// to 128 given in the prompts.
constexpr size_t min_password = 5;
constexpr size_t max_password = 128;
// Lines typed while a password answer is pending are kept up to this many; later ones are
// discarded without a message.
constexpr size_t max_held_lines = 8;
// Upper bound, in seconds, for wrong_password_wait_.
constexpr int max_wrong_password_wait = 16;

// Strips spaces only, not tabs, from both ends; empty or all-space input gives an empty string,
// and "  bob " becomes "bob".
std::string trim(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(start, end - start + 1));
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The session takes its id from the engine, starts with the configured line burst as its line
// tokens and registers itself with the engine before any input arrives.
game_session::game_session(game_engine& engine, game_output& out, output_style style, uint32_t seed)
    : engine_(engine), out_(out), style_(style), rng_(seed), id_(engine.next_session_id()) {
  line_tokens_ = engine_.config().line_burst;
  engine_.add(this);
}

// Saves only if playing(), removes itself from the engine, and only then tells the remaining
// sessions that the player list changed.
game_session::~game_session() {
  // A dropped connection keeps the character's progress.
  bool was_playing = playing();
  if (was_playing) save_character();
  engine_.remove(this);
  if (was_playing)
    for (game_session* other : engine_.sessions()) other->players_changed();
}

// Queues the banner and the name prompt, then flushes so both go out before the player types
// anything.
void game_session::start() {
  say(std::string("\n") + ansi::bright + ansi::yellow + "      =-=-=-=  " + engine_.data().title + "  =-=-=-=" +
      ansi::reset + "\n" + ansi::cyan + "  A small demo world for the Brindlemark client." + ansi::reset + "\n\n");
  ask_for_name();
  flush();
}

void game_session::ask_for_name() {
  phase_ = session_phase::ask_name;
  say(std::string(ansi::yellow) + "By what name are you known? " + ansi::reset);
}

// Input on a closed session is ignored. The flood check runs before feeding, so the chunk that
// crosses the limit is never parsed; whatever the fed lines make the session say goes out in the
// one flush at the end.
void game_session::receive(std::string_view bytes) {
  if (phase_ == session_phase::closed) return;
  bytes_this_second_ += bytes.size();
  if (bytes_this_second_ > max_bytes_per_second) {
    if (debug_level > 0) log_printf("Warning in game_session::receive(), input flood, closing.\n");
    say("\nToo much input; goodbye.\n");
    close("input flood");
    return;
  }
  input_.feed(bytes, *this);
  flush();
}

// Makes each packet end a line: "look" is fed as "look" and then "\n", and an empty packet becomes
// one empty line.
void game_session::receive_packet(std::string_view text) {
  receive(text);
  if (text.empty() || (text.back() != '\n' && text.back() != '\r')) receive("\n");
}

// Keeps at most the first 200 bytes and drops any byte outside printable ASCII, 32 to 126.
void game_session::note_client_version(std::string_view version) {
  client_version_.clear();
  for (char c : version.substr(0, 200))
    if (c >= 32 && c <= 126) client_version_ += c;
  if (debug_level > 1) log_printf("game_session::note_client_version() - '%s'\n", client_version_.c_str());
}

void game_session::line(std::string_view text) { handle_line(text); }

// Closed sessions ignore the notice; otherwise the sixth over-long line closes the session instead
// of warning.
void game_session::line_too_long() {
  if (phase_ == session_phase::closed) return;
  if (++long_lines_ > max_long_lines) {
    if (debug_level > 0) log_printf("Warning in game_session::line_too_long(), too many over-long lines, closing.\n");
    close("over-long lines");
    return;
  }
  say("\nThat line was too long and has been ignored.\n");
  prompt();
}

// Each line costs one token from line_tokens_. With none left the line is dropped, the player is
// told once while drop_notice_sent_ stays set, and too many drops close the session. While a
// password answer is pending, lines are held rather than handled.
void game_session::handle_line(std::string_view raw) {
  if (phase_ == session_phase::closed) return;
  if (line_tokens_ <= 0) {
    if (++lines_dropped_ > max_dropped_lines_per_second) {
      if (debug_level > 0) log_printf("Warning in game_session::handle_line(), command flood, closing.\n");
      close("command flood");
      return;
    }
    if (!drop_notice_sent_) {
      drop_notice_sent_ = true;
      say("\nYou are typing faster than the world can follow; some commands were ignored.\n");
      flush();
    }
    return;
  }
  --line_tokens_;
  if (awaiting_password_) {
    // Typed ahead while a password is being checked: said in order once the answer is in.
    if (held_lines_.size() < max_held_lines) held_lines_.emplace_back(raw.substr(0, max_input_line));
    return;
  }
  // Lines that did not come through receive() get the same cleaning.
  std::string cleaned;
  // The line is first cut to max_input_line bytes; tabs then become spaces and every other byte
  // outside 32 to 126 is removed.
  for (char c : raw.substr(0, max_input_line)) {
    if (c == '\t') c = ' ';
    if (c >= 32 && c <= 126) cleaned += c;
  }
  // The text connection's client announces itself with this line before anything else.
  if (cleaned.rfind("_tavik ", 0) == 0) {
    // rfind at position 0 tests only for the prefix; substr(7) skips its seven characters, the
    // space included.
    note_client_version(std::string_view(cleaned).substr(7));
    flush();
    return;
  }
  // Set so the first text of the reply starts on a fresh line; cleared afterwards in case the
  // reply said nothing, since only say() clears it otherwise.
  reply_starts_line_ = true;
  // Commands get trimmed text, but login_line gets the cleaned line untrimmed so a password keeps
  // its leading and trailing spaces; the name and yes/no phases trim for themselves.
  if (phase_ == session_phase::playing)
    command(trim(cleaned));
  else
    login_line(cleaned);
  reply_starts_line_ = false;
  flush();
}

void game_session::login_line(const std::string& raw) {
  account_store& accounts = engine_.accounts();
  switch (phase_) {
    case session_phase::ask_name: {
      std::string name = trim(raw);
      // Each branch queues the next prompt and returns; return ask_for_name() simply hands back
      // its void result.
      if (name.empty()) return ask_for_name();
      if (!valid_character_name(name)) {
        say("Names are 3 to 16 letters, with nothing else in them.\n");
        return ask_for_name();
      }
      // The lookup, the prompts and the stored account all use the normalised form.
      name_ = normalise_name(name);
      if (accounts.find(name_)) {
        phase_ = session_phase::ask_password;
        say(std::string(ansi::yellow) + "Password: " + ansi::reset);
        // The prompt is flushed before echo is turned off, so it goes out ahead of the change.
        flush();
        out_.echo(false);
        return;
      }
      // The account cap is checked here and again after the password is confirmed, since other
      // accounts may be stored in between.
      if (accounts.size() >= engine_.config().max_accounts) {
        say("No new characters can be made right now, sorry.\n");
        return ask_for_name();
      }
      phase_ = session_phase::confirm_new_name;
      say(std::string(ansi::yellow) + "Did I get that right, " + name_ + " (y/n)? " + ansi::reset);
      return;
    }
    case session_phase::confirm_new_name: {
      // Any answer other than y, yes, n or no, in any case, asks again without leaving this phase.
      std::string answer = lower(trim(raw));
      if (answer == "y" || answer == "yes") {
        kv("event", "newcreate");
        phase_ = session_phase::choose_password;
        say(std::string("\nA new adventurer! ") + ansi::yellow + "Choose a password (5 to 128 characters): " +
            ansi::reset);
        flush();
        out_.echo(false);
      } else if (answer == "n" || answer == "no") {
        ask_for_name();
      } else {
        say(std::string(ansi::yellow) + "Please answer yes or no: " + ansi::reset);
      }
      return;
    }
    case session_phase::choose_password: {
      // Compared case-insensitively with the name: for the name Bobby, "bobby" is refused, as are
      // 4-byte and 129-byte passwords.
      if (raw.size() < min_password || raw.size() > max_password || lower(raw) == lower(name_)) {
        say(std::string("\nA password has 5 to 128 characters and is not your name.\n") + ansi::yellow +
            "Choose a password: " + ansi::reset);
        return;
      }
      // candidate_ holds the new account while its password is hashed and confirmed; enter_game
      // clears it again.
      candidate_ = account{};
      candidate_.name = name_;
      password_job job;
      job.kind = password_job_kind::hash;
      job.acct = candidate_;
      job.password = raw;
      job.iterations = engine_.config().hash_iterations;
      await_password(std::move(job));
      return;
    }
    case session_phase::confirm_password: {
      // The retyped password is checked against the hash now held in candidate_.
      password_job job;
      job.kind = password_job_kind::check;
      job.acct = candidate_;
      job.password = raw;
      await_password(std::move(job));
      return;
    }
    case session_phase::ask_password: {
      // The account is read afresh for each attempt and copied into the job.
      const account* a = accounts.find(name_);
      if (!a) {  // cannot happen while accounts are never removed; treat as a wrong password
        wrong_password();
        return;
      }
      password_job job;
      job.kind = password_job_kind::check;
      job.acct = *a;
      job.password = raw;
      await_password(std::move(job));
      return;
    }
    default:
      return;
  }
}

void game_session::await_password(password_job job) {
  // awaiting_password_ is set before the request because the answer may be delivered inside it;
  // when the request is refused, echo is restored and the session closes.
  job.session_id = id_;
  awaiting_password_ = true;
  // Without a worker thread the answer comes back inside this call.
  if (!engine_.request_password(std::move(job))) {
    awaiting_password_ = false;
    if (debug_level > 0) log_printf("Warning in game_session::await_password(), hashing queue full, closing.\n");
    say("\nThe server is too busy to check passwords; please try again later.\n");
    flush();
    out_.echo(true);
    close("password queue full");
  }
}

// Answers that arrive when none is awaited, or after closing, are dropped. The flag is cleared
// before login_answer so a wrong password can start a new wait, and held lines replay only after
// the answer's output is flushed.
void game_session::password_answer(const password_result& result) {
  if (!awaiting_password_ || phase_ == session_phase::closed) return;
  awaiting_password_ = false;
  login_answer(result);
  flush();
  password_wait_over();
}

// The phase at the moment of the answer decides its meaning: a hash for a chosen password, a match
// check for the retyped one, or a login check.
void game_session::login_answer(const password_result& result) {
  account_store& accounts = engine_.accounts();
  switch (phase_) {
    case session_phase::choose_password: {
      if (!result.ok) {
        if (debug_level > 0) log_printf("Error in game_session::password_answer(), password hashing failed.\n");
        say("\nSomething went wrong; please try again later.\n");
        close("hashing failed");
        break;
      }
      // The result's account carries the hash and replaces candidate_.
      candidate_ = result.acct;
      phase_ = session_phase::confirm_password;
      say(std::string("\n") + ansi::yellow + "Type the password again: " + ansi::reset);
      break;
    }
    case session_phase::confirm_password: {
      if (!result.ok) {
        // A mismatch goes back to choosing; echo stays off for the next try.
        phase_ = session_phase::choose_password;
        say(std::string("\nThe passwords did not match.\n") + ansi::yellow + "Choose a password: " + ansi::reset);
        break;
      }
      flush();
      out_.echo(true);
      say("\n");
      // Hashing takes time, so the name is looked up again before storing.
      if (accounts.find(name_)) {  // someone else made this name meanwhile
        say("Another player has just taken that name.\n");
        return ask_for_name();
      }
      if (accounts.size() >= engine_.config().max_accounts) {
        say("No new characters can be made right now, sorry.\n");
        return ask_for_name();
      }
      // New characters are stored in the starting room, by that room's id.
      candidate_.room = engine_.data().rooms[engine_.data().start_room].id;
      std::string error;
      if (!accounts.store(candidate_, error)) {
        if (debug_level > 0) log_printf("Error in game_session::login_line(), %s.\n", error.c_str());
        say("Your character could not be saved; please try again later.\n");
        close("accounts file not writable");
        return;
      }
      if (debug_level > 1) log_printf("game_session::password_answer() - new character '%s'.\n", name_.c_str());
      enter_game(candidate_, true);
      break;
    }
    case session_phase::ask_password: {
      // A good result and an account that still exists are both needed; anything else counts as a
      // wrong password.
      const account* a = accounts.find(name_);
      if (result.ok && a) {
        flush();
        out_.echo(true);
        say("\n");
        // enter_game may make another session save before it reads its argument, so it gets a copy
        // rather than a reference into the account store.
        account copy = *a;
        enter_game(copy, false);
        break;
      }
      wrong_password();
      break;
    }
    default:
      break;
  }
}

// out_.login_failed() gives the wrong-password count for the connection's address; the session's
// own counter decides the close.
void game_session::wrong_password() {
  if (debug_level > 1) log_printf("game_session::wrong_password() - wrong password for '%s'.\n", name_.c_str());
  int from_address = out_.login_failed();
  if (++failed_passwords_ >= max_password_attempts) {
    say("\nWrong password. Goodbye.\n");
    flush();
    out_.echo(true);
    close("wrong passwords");
    return;
  }
  // A guesser that keeps reconnecting waits longer for each answer: 1, 2, 4 ... 16 seconds once
  // its address has more than one wrong password behind it. Other players are not slowed.
  if (from_address > 1) {
    // With 2 failures from the address the wait is 1 second, 3 gives 2, 4 gives 4, and from 6 on
    // the exponent stays at 4, giving 16 seconds.
    wrong_password_wait_ = 1 << std::min(from_address - 2, 4);
    wrong_password_wait_ = std::min(wrong_password_wait_, max_wrong_password_wait);
    // Setting awaiting_password_ holds further typed lines; no retry prompt is shown here.
    awaiting_password_ = true;
    return;
  }
  say(std::string("\nWrong password.\n") + ansi::yellow + "Password: " + ansi::reset);
}

void game_session::password_wait_over() {
  // The lines typed meanwhile, in order; one of them may start a new wait.
  while (!awaiting_password_ && !held_lines_.empty() && phase_ != session_phase::closed) {
    // Taken from the front so replay keeps typing order; at most eight lines are ever held.
    std::string line = std::move(held_lines_.front());
    held_lines_.erase(held_lines_.begin());
    ++line_tokens_;  // already paid for when it arrived
    handle_line(line);
  }
}

void game_session::enter_game(const account& given, bool is_new) {
  // The other connection saves on its way out, so read the account after it has gone.
  if (game_session* other = engine_.find_playing(given.name)) other->taken_over();
  // Looked up after the takeover so the old connection's save is used; given is the fallback when
  // no stored account is found.
  const account* fresh = engine_.accounts().find(given.name);
  const account a = fresh ? *fresh : given;
  const world_data& w = engine_.data();
  name_ = a.name;
  level_ = a.level;
  xp_ = a.xp;
  // An unknown stored room id falls back to the start room.
  room_ = w.find_room(a.room);
  if (room_ < 0) room_ = w.start_room;
  // Level 1 gives 100 hit points and 50 mana; every login starts with full vitals.
  max_hp_ = 80 + 20 * level_;
  max_mana_ = 40 + 10 * level_;
  max_move_ = 100;
  hp_ = max_hp_;
  mana_ = max_mana_;
  move_ = max_move_;
  // Creature health, companions and door states are rebuilt from the world data at each login and
  // are not part of the saved account.
  creatures_.assign(w.creatures.size(), {});
  for (size_t i = 0; i < w.creatures.size(); ++i) creatures_[i].hp = w.creatures[i].max_hp;
  companions_.clear();
  for (const auto& c : w.companions) companions_.push_back({c.hp, c.mana, c.move});
  doors_.assign(w.rooms.size(), 0);
  candidate_ = account{};
  // The phase must be playing before the output below, because prompt() returns early unless
  // playing().
  phase_ = session_phase::playing;

  kv("login", name_);
  send_terrain_table();
  send_popups();
  kv("bclear");
  // Clearing the remembered buttons makes the next send_buttons resend all twelve.
  for (auto& sent : sent_buttons_) sent.clear();
  // All eight go out, the empty ones too: the client marks every key defined at login.
  // (assign, not = "\n": GCC 12 raises a false -Wrestrict on the literal at -O2)
  for (auto& sent : sent_fkeys_) sent.assign(1, '\n');
  // send_fkeys compares each label with sent_fkeys_; no label holds "\n", so all eight tags go
  // out.
  send_fkeys();
  kv("config", "fkey_buttons enable");
  send_icons();
  send_vitals(true);
  if (style_ == output_style::rpc) {
    flush();
    // In rpc style the enemy display is sent empty, with 0, after the queued text.
    out_.enemy("", 0);
  }
  send_xp();
  send_sky(true);
  say(std::string("\n") + ansi::bright + ansi::white + (is_new ? "Welcome to " : "Welcome back to ") + w.title + ", " +
      name_ + "!" + ansi::reset + "\n");
  if (is_new) {
    say("Type 'help' for the commands. The buttons beside the text do the common ones.\n");
    kv("config", "hint_buttons flash");
    kv("event", "colorflash 000000 3060c0 20 000000 20");
  }
  look(-1, 1);
  // Tooltips follow the buttons they belong to: a button's definition clears its tooltip.
  tag("b1t", "Look around the room you are in");
  tag("b2t", "Your level and experience");
  tag("b12t", "Log off and save your character");
  // Forced, so the group panel goes out whatever sent_group_ still holds.
  send_group(true);
  prompt();
  flush();
  // Other sessions are told only after this one's login output is flushed.
  for (game_session* other : engine_.sessions())
    if (other != this) other->players_changed();
  if (debug_level > 1) log_printf("game_session::enter_game() - '%s' is playing.\n", name_.c_str());
}

// Nothing is saved without a stored account or a valid room; if room, level and xp all match the
// stored ones the write is skipped, and a failed write is only logged.
void game_session::save_character() {
  const account* stored = engine_.accounts().find(name_);
  if (!stored || room_ < 0) return;
  account a = *stored;
  a.room = engine_.data().rooms[room_].id;
  a.level = level_;
  a.xp = xp_;
  if (a.room == stored->room && a.level == stored->level && a.xp == stored->xp) return;
  std::string error;
  if (!engine_.accounts().store(a, error) && debug_level > 0)
    log_printf("Error in game_session::save_character(), %s.\n", error.c_str());
}

void game_session::log_off(bool forced) {
  // fighting_ >= 0 means a fight is on; 'quit -f' passes forced, which ends the combat first.
  if (fighting_ >= 0 && !forced) {
    say("No way! You are fighting for your life. ('quit -f' leaves anyway.)\n");
    prompt();
    return;
  }
  if (fighting_ >= 0) end_combat();
  // Saved and announced before close(), after which say() and kv() do nothing.
  save_character();
  kv("event", "logoff");
  say(std::string(ansi::bright) + ansi::yellow + "Farewell, " + name_ + ". Your character has been saved." + ansi::reset +
      "\n");
  close("logged off");
  // The other sessions are told after the close.
  for (game_session* other : engine_.sessions())
    if (other != this) other->players_changed();
}

void game_session::taken_over() {
  // A closed session ignores a second takeover; the save comes first so the new login reads
  // current progress.
  if (phase_ == session_phase::closed) return;
  save_character();
  say("\nYou have logged in from somewhere else; this connection is closing.\n");
  close("taken over");
}

}  // namespace world
