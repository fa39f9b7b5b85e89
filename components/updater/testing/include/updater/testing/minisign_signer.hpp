#pragma once

// Makes minisign key pairs and signatures for tests of the updater and of anything that serves it
// a signed file.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace updater::testing {

struct KeyPair {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};
};

// A fresh Ed25519 key pair with a random key id.
KeyPair make_key_pair();

// The public key's line ("Ed", key id, key in base64).
std::string public_key_line(const KeyPair& pair);
// The public key as the update setting holds it: the base64 of the whole key file text.
std::string public_key_setting(const KeyPair& pair);

enum class Algorithm {
  Plain,      // "Ed": the file itself is signed
  Prehashed,  // "ED": its BLAKE2b-512 hash is signed
};

// The four-line signature file text for `data`.
std::string sign(std::span<const std::uint8_t> data, const KeyPair& pair,
                 Algorithm algorithm = Algorithm::Prehashed,
                 std::string_view trusted_comment = "timestamp:1765740000\tfile:drevane");

// Standard base64 with padding.
std::string base64(std::string_view bytes);

}  // namespace updater::testing
