/*
 * Provides file and randomness helpers for the key tool: bounded whole-file reads, trimmed text
 * reads, writes through a temporary file and a rename, a regular-file check, and passphrases and
 * key ids drawn from OpenSSL's RAND_bytes.
 */
#include "tools/keytool_files.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

bool keytool_read_file(const std::string& path, std::string& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    out.append(buffer, n);
    // Reading stops once the content passes 16 MiB (16,777,216 bytes), and the read then reports
    // failure with the partial data left in out.
    if (out.size() > (16u << 20)) break;
  }
  bool ok = !std::ferror(f) && out.size() <= (16u << 20);
  std::fclose(f);
  return ok;
}

bool keytool_read_text(const std::string& path, std::string& out) {
  if (!keytool_read_file(path, out)) return false;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '\t'))
    out.pop_back();
  return true;
}

bool keytool_write_file(const std::string& path, const std::string& data, bool secret) {
  // The temporary file sits beside the target, for example "key.tmp4242" for "key" from process
  // 4242, so the rename stays on one file system and replaces the target in one step.
  std::string temp = path + ".tmp" + std::to_string(getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A write of zero bytes counts as failure, so the loop cannot spin forever.
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool keytool_file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string keytool_make_passphrase(int count) {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  const unsigned alphabet_size = sizeof alphabet - 1;
  std::string out;
  while (static_cast<int>(out.size()) < count) {
    unsigned char byte;
    if (RAND_bytes(&byte, 1) != 1) return std::string();
    // Rejection sampling keeps every character equally likely.
    if (byte >= 256 - 256 % alphabet_size) continue;
    // The alphabet has 57 characters and 256 % 57 is 28, so bytes from 228 up are dropped, and
    // each character gets exactly four of the 228 kept values.
    out += alphabet[byte % alphabet_size];
  }
  return out;
}

std::string keytool_make_key_id() {
  unsigned char bytes[4];
  // An empty string signals a generator failure; text holds the eight digits plus the terminator.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
  char text[9];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}
