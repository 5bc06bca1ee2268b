// File helpers of the key tool: whole-file reads, private (0600) writes, generated passphrases.
#pragma once

#include <string>

bool keytool_read_file(const std::string& path, std::string& out);
// Reads a key text or passphrase file, dropping trailing line ends and blanks.
bool keytool_read_text(const std::string& path, std::string& out);
// Writes through a temporary file and a rename; mode 0600 when secret, else 0644.
bool keytool_write_file(const std::string& path, const std::string& data, bool secret);
bool keytool_file_exists(const std::string& path);
// A passphrase of count characters from letters and digits, from the cryptographic generator.
std::string keytool_make_passphrase(int count);
// Eight lowercase hexadecimal characters, for key ids.
std::string keytool_make_key_id();
