// Keyed stream scrambling and passphrase-sealed blobs, the at-rest protection of the key text
// the channel authentication imports.
//
// A sealed blob of length L (at least 32) is: bytes 0-15 a plain salt; bytes 16-31 the first 16
// bytes of SHA-256 of the payload; bytes 32..L-1 the payload. Bytes 16..L-1 are scrambled with
// krel_trivial_crypt_block under the key text
//     passphrase + krel_sealed_blob_label + the 32 lowercase hexadecimal characters of the salt.
// The label is fixed: blobs sealed under another label do not open. It is "#bmk1".
#pragma once

#include <cstdint>

inline constexpr char krel_sealed_blob_label[] = "#bmk1";
inline constexpr int krel_sealed_blob_salt_size = 16;
inline constexpr int krel_sealed_blob_overhead = 32;

// Scrambles or unscrambles (the same operation) src into dest, which may be src itself: byte i
// is xor-ed with byte i of the keystream SHA-256(K ":0:") SHA-256(K ":1:") ..., where K is the
// lowercase hexadecimal SHA-256 of the key text. Returns the bytes written, or 0 on an error (a
// null key or src, dest smaller than src, a keystream index past 2^31 - 1) or an empty src.
int krel_trivial_crypt_block(uint8_t* dest, int dest_size, const uint8_t* src, int src_length, const char* key);

// Opens a sealed blob: returns the payload length L - 32 with the payload in output, or 0 (wrong
// passphrase, damaged blob, output smaller than the payload) with output untouched.
int open_sealed_blob(const uint8_t* blob, int length, const char* passphrase, uint8_t* output, int capacity);

// The inverse, for the key tool: seals payload under passphrase with a fresh random salt from
// OpenSSL's generator. Returns the blob length (payload length + 32) or 0.
int seal_blob(const uint8_t* payload, int payload_length, const char* passphrase, uint8_t* output, int capacity);
// The same with a given salt (16 bytes), for tools that must reproduce a blob.
int seal_blob_with_salt(const uint8_t* payload, int payload_length, const char* passphrase,
                        const uint8_t (&salt)[krel_sealed_blob_salt_size], uint8_t* output, int capacity);
