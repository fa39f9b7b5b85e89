#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "base64.hpp"

namespace updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kSignatureLineBytes = 2 + 8 + crypto_sign_BYTES;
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

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::expected<PublicKey, std::string> key_from_line(std::string_view line) {
  const auto bytes = details::decode_base64(line);
  if (!bytes || bytes->size() != kKeyLineBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected("not a minisign public key");
  }
  PublicKey key;
  std::copy_n(bytes->begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

std::expected<PublicKey, std::string> key_from_file_text(std::string_view text) {
  const auto lines = lines_of(trimmed(text));
  if (lines.size() != 2) return std::unexpected("not a minisign public key");
  return key_from_line(lines[1]);
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view text) {
  if (sodium_init() < 0) return std::unexpected("the signature library cannot start");
  text = trimmed(text);
  if (text.starts_with(kUntrusted)) return key_from_file_text(text);
  const auto bytes = details::decode_base64(text);
  if (bytes && as_text(*bytes).starts_with(kUntrusted)) return key_from_file_text(as_text(*bytes));
  return key_from_line(text);
}

std::expected<void, std::string> verify(std::span<const std::uint8_t> data,
                                        std::string_view signature, const PublicKey& key) {
  if (sodium_init() < 0) return std::unexpected("the signature library cannot start");
  signature = trimmed(signature);
  std::vector<std::uint8_t> decoded;
  if (!signature.starts_with(kUntrusted)) {
    auto bytes = details::decode_base64(signature);
    if (!bytes) return std::unexpected("the signature is not a minisign signature");
    decoded = std::move(*bytes);
    signature = as_text(decoded);
  }
  const auto lines = lines_of(trimmed(signature));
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
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature_line->begin() + 2)) {
    return std::unexpected("the file was signed with another key");
  }
  const std::uint8_t* signed_bytes = signature_line->data() + 10;

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  std::span<const std::uint8_t> message = data;
  if (algorithm == "ED") {
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    message = hash;
  }
  if (crypto_sign_verify_detached(signed_bytes, message.data(), message.size(), key.key.data()) !=
      0) {
    return std::unexpected("the signature does not match the file");
  }

  const std::string_view comment = lines[2].substr(kTrusted.size());
  std::vector<std::uint8_t> global_message(signed_bytes, signed_bytes + crypto_sign_BYTES);
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), global_message.data(), global_message.size(),
                                  key.key.data()) != 0) {
    return std::unexpected("the signature's trusted comment does not match");
  }
  return {};
}

}  // namespace updater
