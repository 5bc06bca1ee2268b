// krk: an RSA key set in the colon-separated key text form ("0:name:id:base64 DER:endorsements"),
// with signatures over text (PKCS#1 v1.5, SHA-256), endorsement checks and sealed-key import.
#pragma once

#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

class krk {
 public:
  static constexpr int max_der_bytes = 10240;

  krk() = default;
  ~krk();
  krk(const krk&) = delete;
  krk& operator=(const krk&) = delete;

  // Imports a public key text into this (empty) key set; 1 or 0.
  int ipkt(const char* text);
  // Imports a private key text into this (empty) key set; 1 or 0.
  int ivkt(const char* text);
  // Opens a sealed blob with the passphrase, then imports the text inside (public / private).
  int import2(const void* blob, int length, const char* passphrase);
  int importv2(const void* blob, int length, const char* passphrase);

  // The public key text: "0:" name ":" id ":" base64 DER, ":" endorsement each, then ":".
  int epkt(std::string& out) const;
  // The private key text: as above with the private DER, endorsements ended by an empty field,
  // then the second list.
  int evkt(std::string& out) const;

  // Signs text: base64 of the PKCS#1 v1.5 SHA-256 signature. 1 or 0.
  int ss(const char* text, std::string& signature) const;
  // Verifies a base64 signature over text with this key's public key. 1 or 0.
  int vss(const char* text, const char* signature) const;
  // 1 when key carries an endorsement by signer's key id that signer's key verifies.
  static int vpks(const krk& key, const krk& signer);

  // Makes a fresh key pair (for the key tool and tests); 1 or 0.
  int generate(int bits, const char* name, const char* key_id);
  // Adds an endorsement of this key made by signer (which must hold a private key). 1 or 0.
  int endorse_with(const krk& signer);
  // Adds an endorsement text as it stands ("signer-id 0 signature").
  void add_endorsement(std::string endorsement) { endorsements_.push_back(std::move(endorsement)); }
  // The text an endorsement signs: name "\n" id "\n" base64 public DER "\n".
  int endorsed_text(std::string& out) const;

  bool empty() const { return key_ == nullptr; }
  bool has_private_key() const { return has_private_; }
  bool has_public_key() const { return has_public_; }
  const std::string& name() const { return name_; }
  const std::string& key_id() const { return key_id_; }
  const std::vector<std::string>& endorsements() const { return endorsements_; }
  const std::vector<std::string>& second_list() const { return second_list_; }
  int modulus_bits() const;

 private:
  int import_text(const char* text, bool want_private);
  int public_der_base64(std::string& out) const;

  std::string name_;
  std::string key_id_;
  std::vector<std::string> second_list_;
  std::vector<std::string> endorsements_;
  EVP_PKEY* key_ = nullptr;
  bool has_private_ = false;
  bool has_public_ = false;
};

// Strict standard base64 (padding required on the last group); used for key DER and signatures.
std::string krk_base64_encode(const void* bytes, size_t count);
// Returns false on any character outside the alphabet or bad padding.
bool krk_base64_decode(const char* text, size_t length, std::vector<unsigned char>& out);

// Sixteen characters "0"-"9", "a"-"v", each from 5 bits of the cryptographic random generator.
std::string krk_make_nonce();
