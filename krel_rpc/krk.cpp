/*
 * Parses and writes the colon-separated RSA key texts, signs and verifies text with SHA-256, and
 * checks endorsements, which are one key's signature over another key's name, id and public DER.
 * Import splits the text into fields and decodes field 3 from strict base64 into DER. It then
 * parses that DER with OpenSSL and runs a consistency check once per distinct key per process,
 * through a memo shared under a mutex. Only after all of that does it fill the name, id and
 * endorsement lists. A krk must be empty when imported or generated into; export, signing and
 * endorsement then use the held key. Private key material read or written here is wiped with
 * OPENSSL_cleanse or OPENSSL_clear_free.
 */
#include "krel_rpc/krk.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "core/log.h"
#include "core/text_utils.h"
#include "krel_rpc/rpc_notify.h"

namespace {

// One deleter for the three OpenSSL handle types, so each unique_ptr here frees its handle with
// the matching *_free call.
struct ctx_deleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// Keys whose consistency check has already passed in this process, by digest of their DER form.
// The check costs milliseconds (for public keys a primality test of the modulus), and the same
// peer and built-in keys come back on every connect, so each is checked once. Bounded, so a peer
// that sends new keys cannot grow it: when full it starts over.
class checked_key_memo {
 public:
  static constexpr size_t capacity = 256;
  bool contains(const std::string& digest) {
    std::lock_guard<std::mutex> lock(mutex_);
    return digests_.count(digest) != 0;
  }
  void add(const std::string& digest) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clearing the whole set when it reaches 256 entries keeps it at no more than 256 digests;
    // keys seen before are then checked once more.
    if (digests_.size() >= capacity) digests_.clear();
    digests_.insert(digest);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> digests_;
};

checked_key_memo& checked_keys() {
  // Function-local static, built on first use and shared by every krk in the process; the language
  // initialises it once even when first called from several threads.
  static checked_key_memo memo;
  return memo;
}

std::string der_digest(bool want_private, const std::vector<unsigned char>& der) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The leading 'p' or 'u' keeps a DER checked as a private key apart from the same bytes checked
  // as a public key, since the two checks differ.
  std::string out(1, want_private ? 'p' : 'u');
  // An empty result makes the caller run the check every time and never record it.
  if (!EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr)) return std::string();
  out.append(reinterpret_cast<const char*>(digest), length);
  return out;
}

void key_notice(bool key_is_private_import, const std::string& text) {
  // Failed private imports are reported at the sanity level, failed public imports at the
  // peer-error level.
  krel_rpc_notify_text(key_is_private_import ? krel_notice_sanity : krel_notice_perr, krel_subsystem_rpc_keys, text);
}

// Splits on every colon and keeps empty fields: "a::b" gives "a", "", "b", and "" gives one empty
// field, so the result is never empty. The text must be non-null and NUL-terminated.
std::vector<std::string> split_fields(const char* text) {
  std::vector<std::string> fields;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == ':' || *p == '\0') {
      fields.emplace_back(start, p);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return fields;
}

// Value 0 to 63 of one standard base64 character, or -1 for anything else, including '=', which
// the caller handles before calling this.
int decode_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string krk_base64_encode(const void* bytes, size_t count) {
  // Four characters per started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8
  // characters, the last one '='. EVP_EncodeBlock writes padding and no line breaks.
  std::string out(4 * ((count + 2) / 3), '\0');
  if (count) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), static_cast<const unsigned char*>(bytes),
                    static_cast<int>(count));
  }
  return out;
}

bool krk_base64_decode(const char* text, size_t length, std::vector<unsigned char>& out) {
  out.clear();
  // Only whole 4-character groups are accepted, and an empty input is refused rather than decoded
  // to nothing.
  if (!text || length == 0 || length % 4 != 0) return false;
  out.reserve(length / 4 * 3);
  for (size_t i = 0; i < length; i += 4) {
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = text[i + j];
      if (c == '=') {
        // Padding only in the last group, only in its last two places, and never followed by data.
        if (i + 4 != length || j < 2) return false;
        ++pad;
        v[j] = 0;
      } else {
        if (pad) return false;
        v[j] = decode_value(c);
        if (v[j] < 0) return false;
      }
    }
    // Four 6-bit values make 24 bits: "QQ==" gives 16, 16, 0, 0, so group is 0x410000, and with
    // two pads only the byte 0x41 is kept.
    uint32_t group = static_cast<uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    out.push_back(static_cast<unsigned char>(group >> 16));
    if (pad < 2) out.push_back(static_cast<unsigned char>(group >> 8));
    if (pad < 1) out.push_back(static_cast<unsigned char>(group));
  }
  return true;
}

std::string krk_make_nonce() {
  static const char alphabet[] = "0123456789abcdefghijklmnopqrstuv";
  unsigned char random_bytes[16];
  if (RAND_bytes(random_bytes, sizeof random_bytes) != 1) return std::string();
  std::string nonce(16, '0');
  // Each byte's top 5 bits pick one of 32 characters: 0xFF >> 3 is 31, giving 'v'. An empty nonce
  // signals that the generator failed.
  for (int i = 0; i < 16; ++i) nonce[static_cast<size_t>(i)] = alphabet[random_bytes[i] >> 3];
  return nonce;
}

krk::~krk() { EVP_PKEY_free(key_); }

// 0 for an empty key set.
int krk::modulus_bits() const { return key_ ? EVP_PKEY_get_bits(key_) : 0; }

int krk::ipkt(const char* text) { return import_text(text, false); }
int krk::ivkt(const char* text) { return import_text(text, true); }

// Shared by ipkt and ivkt. Every failure returns before any member is touched, so a failed import
// leaves the object as it was.
int krk::import_text(const char* text, bool want_private) {
  const std::string op = want_private ? "krk::ivkt, " : "krk::ipkt, ";
  const std::string import_op = want_private ? "krk::importv, " : "krk::import, ";
  if (!text) {
    key_notice(want_private, op + "null string 0?");
    return 0;
  }
  // Importing over a loaded key is refused; each key needs a fresh krk.
  if (key_) {
    krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_keys, import_op + "no rk");
    return 0;
  }
  std::vector<std::string> fields = split_fields(text);
  std::vector<unsigned char> der;
  // Private key material is wiped from these copies whatever the outcome.
  struct wipe_on_exit {
    std::vector<std::string>& fields;
    std::vector<unsigned char>& der;
    ~wipe_on_exit() {
      for (auto& f : fields) OPENSSL_cleanse(f.data(), f.size());
      OPENSSL_cleanse(der.data(), der.size());
    }
  } wipe{fields, der};
  int version = 0;
  if (fields.empty() || fields[0].empty()) {
    key_notice(want_private, op + "no version?");
    return 0;
  }
  // Only version 0 texts are accepted.
  if (!parse_int(fields[0].c_str(), &version) || version != 0) {
    key_notice(want_private, op + "bad version?");
    return 0;
  }
  static const char* const missing[] = {"null string 1?", "null string 2?", "null string 3?"};
  for (size_t i = 1; i <= 3; ++i) {
    if (fields.size() <= i || fields[i].empty()) {
      key_notice(want_private, op + missing[i - 1]);
      return 0;
    }
  }
  // Field 3 is the base64 DER. The 10240-byte limit on the decoded size is applied before OpenSSL
  // parses it.
  if (!krk_base64_decode(fields[3].data(), fields[3].size(), der) || der.empty() ||
      der.size() > static_cast<size_t>(max_der_bytes)) {
    key_notice(want_private, op + "bad b4 tag?");
    return 0;
  }
  // d2i_* moves p past the bytes it parsed; the check below relies on that to refuse DER with
  // trailing bytes.
  const unsigned char* p = der.data();
  std::unique_ptr<EVP_PKEY, ctx_deleter> key(
      want_private ? d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()))
                   : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size())));
  // Keys beyond the library's modulus limit cannot be used for anything; refusing them first
  // also keeps a peer from making the consistency check below run for seconds.
  if (!key || p != der.data() + der.size() || EVP_PKEY_get_bits(key.get()) > OPENSSL_RSA_MAX_MODULUS_BITS) {
    key_notice(want_private, op + "bad b4 data?");
    return 0;
  }
  std::string digest = der_digest(want_private, der);
  // A digest seen before skips the check. A key is recorded only after its check returned 1.
  if (digest.empty() || !checked_keys().contains(digest)) {
    std::unique_ptr<EVP_PKEY_CTX, ctx_deleter> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    // Private keys get the pairwise check between their public and private parts, public keys the
    // public-key check. Only a result of exactly 1 passes, so error results fail too.
    int sound = check && (want_private ? EVP_PKEY_pairwise_check(check.get()) : EVP_PKEY_public_check(check.get()));
    if (sound != 1) {
      krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_keys, import_op + "sanity check failed?");
      return 0;
    }
    if (!digest.empty()) checked_keys().add(digest);
  }
  name_ = fields[1];
  key_id_ = fields[2];
  endorsements_.clear();
  second_list_.clear();
  bool in_second_list = false;
  // Fields after the DER are endorsements. In a private text an empty field switches to the second
  // list, so "0:n:i:D:e1::s1" gives endorsement e1 and second-list entry s1. In a public text
  // empty fields are skipped, such as the trailing one epkt writes.
  for (size_t i = 4; i < fields.size(); ++i) {
    if (fields[i].empty()) {
      if (want_private) in_second_list = true;
      continue;
    }
    (in_second_list ? second_list_ : endorsements_).push_back(fields[i]);
  }
  // Ownership of the key moves to this object only here, after every check has passed.
  key_ = key.release();
  has_private_ = want_private;
  has_public_ = true;
  return 1;
}

int krk::public_der_base64(std::string& out) const {
  if (!key_) return 0;
  unsigned char* der = nullptr;
  // Given a null output pointer, i2d_PublicKey allocates the DER itself, so it is released with
  // OPENSSL_free.
  int length = i2d_PublicKey(key_, &der);
  if (length <= 0) return 0;
  out = krk_base64_encode(der, static_cast<size_t>(length));
  OPENSSL_free(der);
  return 1;
}

int krk::epkt(std::string& out) const {
  std::string der64;
  if (!public_der_base64(der64)) return 0;
  // With the ":" appended below, the text ends in an empty field, which import skips for public
  // keys.
  out = "0:" + name_ + ":" + key_id_ + ":" + der64;
  for (const auto& e : endorsements_) out += ":" + e;
  out += ":";
  return 1;
}

int krk::evkt(std::string& out) const {
  if (!key_ || !has_private_) return 0;
  unsigned char* der = nullptr;
  int length = i2d_PrivateKey(key_, &der);
  if (length <= 0) return 0;
  out = "0:" + name_ + ":" + key_id_ + ":" + krk_base64_encode(der, static_cast<size_t>(length));
  // The private DER is wiped as it is freed.
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  for (const auto& e : endorsements_) out += ":" + e;
  // This ":" is the empty field that import reads as the start of the second list.
  out += ":";
  for (const auto& s : second_list_) out += ":" + s;
  return 1;
}

int krk::ss(const char* text, std::string& signature) const {
  signature.clear();
  if (!key_ || !has_private_ || !text) return 0;
  std::unique_ptr<EVP_MD_CTX, ctx_deleter> ctx(EVP_MD_CTX_new());
  size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_) != 1) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t text_length = std::strlen(text);
  // The first call, with a null buffer, gets the maximum signature size; the second writes the
  // signature and sets length to its actual size.
  if (EVP_DigestSign(ctx.get(), nullptr, &length, bytes, text_length) != 1) return 0;
  std::vector<unsigned char> sig(length);
  if (EVP_DigestSign(ctx.get(), sig.data(), &length, bytes, text_length) != 1) return 0;
  signature = krk_base64_encode(sig.data(), length);
  return 1;
}

int krk::vss(const char* text, const char* signature) const {
  if (!key_ || !text || !signature) return 0;
  std::vector<unsigned char> sig;
  if (!krk_base64_decode(signature, std::strlen(signature), sig)) return 0;
  // A signature longer than the key's size cannot verify, so it is refused before any verifying.
  if (sig.empty() || sig.size() > static_cast<size_t>(EVP_PKEY_get_size(key_))) return 0;
  std::unique_ptr<EVP_MD_CTX, ctx_deleter> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_) != 1) return 0;
  // EVP_DigestVerify gives 1 for a good signature, 0 for a bad one and a negative value on error;
  // only 1 becomes 1 here.
  return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), reinterpret_cast<const unsigned char*>(text),
                          std::strlen(text)) == 1;
}

int krk::endorsed_text(std::string& out) const {
  std::string der64;
  if (!public_der_base64(der64)) return 0;
  // Endorsements are not part of this text, so adding one does not change what other endorsements
  // of this key sign.
  out = name_ + "\n" + key_id_ + "\n" + der64 + "\n";
  return 1;
}

// Scans key's endorsements for the first one whose leading word matches signer's key id. It reads
// the version word after it, which must be 0, and the signature word after that, then verifies the
// signature over key's endorsed text with signer's key. Endorsements by other ids are skipped; if
// none matches the result is 0.
int krk::vpks(const krk& key, const krk& signer) {
  if (key.empty() || signer.empty()) return 0;
  for (const auto& endorsement : key.endorsements_) {
    const char* words = endorsement.c_str();
    if (!word_equal(words, signer.key_id_.c_str())) continue;
    const char* version = next_arg(words);
    if (!version || !*version) {
      krel_rpc_notify(krel_notice_perr, krel_subsystem_rpc_keys, "krk::vpks, no version?");
      return 0;
    }
    int value = -1;
    // Only the word itself is parsed: strcspn stops at the first space, tab or newline, so "0 sig"
    // yields "0".
    std::string version_word(version, strcspn(version, " \t\n"));
    if (!parse_int(version_word.c_str(), &value) || value != 0) {
      krel_rpc_notify(krel_notice_perr, krel_subsystem_rpc_keys, "krk::vpks, bad version?");
      return 0;
    }
    std::string text;
    if (!key.endorsed_text(text)) {
      krel_rpc_notify(krel_notice_perr, krel_subsystem_rpc_keys, "krk::vpks, byte convert failed.");
      return 0;
    }
    const char* signature = next_arg(version);
    if (!signature || !*signature) {
      krel_rpc_notify(krel_notice_perr, krel_subsystem_rpc_keys, "krk::vpks, null string?");
      return 0;
    }
    std::string signature_word(signature, strcspn(signature, " \t\n"));
    // Only the first endorsement naming the signer counts.
    return signer.vss(text.c_str(), signature_word.c_str());
  }
  return 0;
}

int krk::generate(int bits, const char* name, const char* key_id) {
  if (key_ || !name || !key_id) return 0;
  // Refused when a key is already held. bits is passed to EVP_RSA_gen as the modulus size, and a
  // generated key skips the import consistency check.
  EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(bits));
  if (!key) return 0;
  key_ = key;
  name_ = name;
  key_id_ = key_id;
  has_private_ = true;
  has_public_ = true;
  return 1;
}

int krk::endorse_with(const krk& signer) {
  std::string text;
  std::string signature;
  if (!endorsed_text(text) || !signer.ss(text.c_str(), signature)) return 0;
  // Stored in the "signer-id 0 signature" form that vpks reads back.
  endorsements_.push_back(signer.key_id_ + " 0 " + signature);
  return 1;
}
