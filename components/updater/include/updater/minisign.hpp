#pragma once

// Verification of minisign signatures (Ed25519). A public key is "Ed", an 8-byte key id and the
// 32-byte key, in base64. A signature file has four lines: an untrusted comment, the base64 of
// the algorithm ("Ed": the signature covers the file itself; "ED": it covers the file's
// BLAKE2b-512 hash), the key id and the 64-byte signature, a trusted comment, and the base64 of
// the global signature over the signature bytes followed by the trusted comment's text.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads a public key from the base64 of a whole key file ("untrusted comment: ..." line and key
// line; the form of the update settings), from such a key file's text, or from the key line alone.
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);

// Whether `signature` (the signature file's text, or the base64 of that text) is a valid signature
// of `data` by `key`, trusted comment included. The error says why not.
std::expected<void, std::string> verify(std::span<const std::uint8_t> data,
                                        std::string_view signature, const PublicKey& key);

// The same check for the file at `path`, which is never copied into memory whole: read in pieces
// for a prehashed signature, mapped for one over the file itself.
std::expected<void, std::string> verify_file(const std::filesystem::path& path,
                                             std::string_view signature, const PublicKey& key);

}  // namespace updater
