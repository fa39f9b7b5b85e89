/*
 * Makes minisign-format keys and signatures for tests with libsodium. A key pair is a random
 * eight-byte id plus an Ed25519 pair, written out as a base64 key line or as base64 of the whole
 * key file text. sign signs the data or its BLAKE2b-512 hash. It then signs that signature plus
 * the trusted comment as the global signature and lays out the four lines that the updater's
 * reader expects.
 */
#include "updater/testing/minisign_signer.hpp"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace updater::testing {
namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string base64(std::string_view bytes) {
  // The encoded length counts a terminating zero, which is dropped below; 3 bytes give 5 here and
  // 4 characters in the end.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

KeyPair make_key_pair() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  KeyPair pair;
  randombytes_buf(pair.key_id.data(), pair.key_id.size());
  crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
  return pair;
}

std::string public_key_line(const KeyPair& pair) {
  std::string bytes = "Ed";
  bytes += as_text(pair.key_id);
  bytes += as_text(pair.public_key);
  return base64(bytes);
}

std::string public_key_setting(const KeyPair& pair) {
  std::string id;
  // The id is written from its last byte to its first as upper-case hex; the reader does not check
  // this comment's content.
  for (auto it = pair.key_id.rbegin(); it != pair.key_id.rend(); ++it) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", *it);
    id += hex;
  }
  return base64("untrusted comment: minisign public key " + id + "\n" + public_key_line(pair) +
                "\n");
}

std::string sign(std::span<const std::uint8_t> data, const KeyPair& pair, Algorithm algorithm,
                 std::string_view trusted_comment) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  // Plain signing covers a copy of the data; for Prehashed, the message is replaced by the 64-byte
  // hash of the data.
  std::vector<std::uint8_t> message(data.begin(), data.end());
  if (algorithm == Algorithm::Prehashed) {
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(message.data(), message.size(), data.data(), data.size(), nullptr, 0);
  }
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       pair.secret_key.data());

  // The same signature-then-comment layout that the updater's check rebuilds before verifying the
  // global signature.
  std::vector<std::uint8_t> global_message(signature.begin(), signature.end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, crypto_sign_BYTES> global{};
  crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(),
                       pair.secret_key.data());

  std::string line = algorithm == Algorithm::Prehashed ? "ED" : "Ed";
  line += as_text(pair.key_id);
  line += as_text(signature);
  return "untrusted comment: signature from minisign secret key\n" + base64(line) +
         "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(as_text(global)) +
         "\n";
}

}  // namespace updater::testing
