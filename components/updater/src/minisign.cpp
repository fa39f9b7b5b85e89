/*
 * Reads minisign public keys and signatures and checks data against them with libsodium's Ed25519.
 * parse_public_key accepts a bare key line, the two-line key file text, or the base64 of that file
 * text. read_signature accepts the four-line signature text or its base64, checks its layout, and
 * checks that its key id is the key's. check then verifies both the signature over the message and
 * the global signature over that signature plus the trusted comment. verify works on bytes in
 * memory; verify_file maps the file for plain signatures and streams it through BLAKE2b-512 for
 * prehashed ones.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "base64.hpp"
#include "mapped_file.hpp"

namespace updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// A decoded signature line holds two algorithm letters, an eight-byte key id and the 64-byte
// signature: 74 bytes in all.
constexpr std::size_t kSignatureLineBytes = 2 + 8 + crypto_sign_BYTES;
// A decoded key line has the same layout but carries the 32-byte public key: 42 bytes in all.
constexpr std::size_t kKeyLineBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  while (!text.empty() && blanks.find(text.front()) != std::string_view::npos) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blanks.find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  return text;
}

// Splits on '\n' and drops one '\r' at the end of each line. A final newline adds no empty line,
// but "a\n\nb" still gives three lines, the middle one empty.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The view borrows the vector's storage, so it is valid only while that vector lives unchanged.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::expected<PublicKey, std::string> key_from_line(std::string_view line) {
  const auto bytes = details::decode_base64(line);
  // Only the "Ed" tag is accepted for keys; the size check also guarantees the offsets used below
  // are in range.
  if (!bytes || bytes->size() != kKeyLineBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected("not a minisign public key");
  }
  PublicKey key;
  // Bytes 2 to 9 are the key id and bytes 10 to 41 are the key.
  std::copy_n(bytes->begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

std::expected<PublicKey, std::string> key_from_file_text(std::string_view text) {
  // The trimmed text must have exactly two lines. The first, the untrusted comment, is not read
  // further; the second is the key line.
  const auto lines = lines_of(trimmed(text));
  if (lines.size() != 2) return std::unexpected("not a minisign public key");
  return key_from_line(lines[1]);
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view text) {
  // sodium_init returns 1 when libsodium is already initialised, so calling it on every parse is
  // harmless; only a negative result is a failure.
  if (sodium_init() < 0) return std::unexpected("the signature library cannot start");
  text = trimmed(text);
  // Key file text is tried first, then base64 that decodes to key file text. A bare key line also
  // decodes as base64, but its bytes begin with "Ed", so it reaches the last step.
  if (text.starts_with(kUntrusted)) return key_from_file_text(text);
  const auto bytes = details::decode_base64(text);
  if (bytes && as_text(*bytes).starts_with(kUntrusted)) return key_from_file_text(as_text(*bytes));
  return key_from_line(text);
}

namespace {

constexpr std::size_t kHashBytes = crypto_generichash_BYTES_MAX;

// A signature whose form and key id have been checked.
struct Signature {
  bool prehashed = false;  // "ED": the file's BLAKE2b-512 hash is signed
  // The Ed25519 signature over the file, or over its hash when prehashed.
  std::array<std::uint8_t, crypto_sign_BYTES> bytes{};
  std::string trusted_comment;
  // The signature over `bytes` followed by the trusted comment's characters.
  std::array<std::uint8_t, crypto_sign_BYTES> global{};
};

std::expected<Signature, std::string> read_signature(std::string_view text, const PublicKey& key) {
  if (sodium_init() < 0) return std::unexpected("the signature library cannot start");
  text = trimmed(text);
  std::vector<std::uint8_t> decoded;
  // Anything that does not open with the untrusted comment is taken as base64 of the whole
  // signature text. decoded owns the bytes that text then views, so it must outlive lines.
  if (!text.starts_with(kUntrusted)) {
    auto bytes = details::decode_base64(text);
    if (!bytes) return std::unexpected("the signature is not a minisign signature");
    decoded = std::move(*bytes);
    text = as_text(decoded);
  }
  // Trimmed again because the decoded text usually ends with a newline.
  const auto lines = lines_of(trimmed(text));
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected("the signature is not a minisign signature");
  }
  const auto signature_line = details::decode_base64(lines[1]);
  const auto global = details::decode_base64(lines[3]);
  if (!signature_line || signature_line->size() != kSignatureLineBytes || !global ||
      global->size() != crypto_sign_BYTES) {
    return std::unexpected("the signature is not a minisign signature");
  }

  const std::string_view algorithm = as_text(*signature_line).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") {
    return std::unexpected("the signature's algorithm is not supported");
  }
  // The key id is compared before any cryptographic check, so a file signed by another key gets
  // its own message.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature_line->begin() + 2)) {
    return std::unexpected("the file was signed with another key");
  }
  Signature signature{.prehashed = algorithm == "ED",
                      .trusted_comment = std::string(lines[2].substr(kTrusted.size()))};
  std::copy_n(signature_line->begin() + 10, signature.bytes.size(), signature.bytes.begin());
  std::copy_n(global->begin(), signature.global.size(), signature.global.begin());
  return signature;
}

// Checks the signature over `message` (the file, or its hash for a prehashed signature) and the
// global signature over the signature and the trusted comment.
std::expected<void, std::string> check(const Signature& signature,
                                       std::span<const std::uint8_t> message,
                                       const PublicKey& key) {
  if (crypto_sign_verify_detached(signature.bytes.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    return std::unexpected("the signature does not match the file");
  }
  // The message rebuilt here is the 64 signature bytes followed directly by the trusted comment,
  // with no separator.
  std::vector<std::uint8_t> global_message(signature.bytes.begin(), signature.bytes.end());
  global_message.insert(global_message.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global.data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    return std::unexpected("the signature's trusted comment does not match");
  }
  return {};
}

}  // namespace

std::expected<void, std::string> verify(std::span<const std::uint8_t> data,
                                        std::string_view signature_text, const PublicKey& key) {
  const auto signature = read_signature(signature_text, key);
  if (!signature) return std::unexpected(signature.error());
  // Plain signatures are verified over the data itself. Prehashed ones are verified over its
  // unkeyed 64-byte BLAKE2b hash.
  if (!signature->prehashed) return check(*signature, data, key);
  std::array<std::uint8_t, kHashBytes> hash{};
  crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
  return check(*signature, hash, key);
}

std::expected<void, std::string> verify_file(const std::filesystem::path& path,
                                             std::string_view signature_text,
                                             const PublicKey& key) {
  // The signature is read before the file is opened, so a malformed signature or a wrong key fails
  // without touching the file.
  const auto signature = read_signature(signature_text, key);
  if (!signature) return std::unexpected(signature.error());
  if (!signature->prehashed) {
    // Ed25519 over the file itself needs all of it at once: map it rather than copy it.
    const auto mapped = details::MappedFile::open(path);
    if (!mapped) return std::unexpected(mapped.error());
    return check(*signature, mapped->bytes(), key);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("the downloaded file cannot be read");
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kHashBytes);
  std::array<char, 64 * 1024> piece{};
  // The last, partial read fails but still leaves gcount above zero, so that piece is hashed too.
  // The next read yields zero and ends the loop. Because end of file sets failbit, only bad()
  // counts as a read error.
  while (file.read(piece.data(), piece.size()) || file.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                              static_cast<unsigned long long>(file.gcount()));
  }
  if (file.bad()) return std::unexpected("the downloaded file cannot be read");
  std::array<std::uint8_t, kHashBytes> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return check(*signature, hash, key);
}

}  // namespace updater
