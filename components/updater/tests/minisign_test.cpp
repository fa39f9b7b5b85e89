/*
 * Tests minisign public-key parsing and signature verification, using a test signer that makes key
 * pairs and signatures. A table pairs data, signature text and key with the exact error expected,
 * or null for a valid signature. Every case is run through both verify on bytes in memory and
 * verify_file on a temporary file holding the same bytes, and the two must agree. with_line builds
 * malformed signatures by swapping one line of a good one.
 */
#include "updater/minisign.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "updater/testing/minisign_signer.hpp"

namespace updater {
namespace {

using testing::Algorithm;
using testing::KeyPair;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// value() throws if parsing fails, so a broken key setting aborts the test instead of going on
// with an empty key.
PublicKey key_of(const KeyPair& pair) {
  return parse_public_key(testing::public_key_setting(pair)).value();
}

// The signature text with line `index` replaced.
std::string with_line(const std::string& signature, std::size_t index, const std::string& line) {
  // Splits on '\n' into complete lines; any text after the last newline is dropped, and at()
  // throws when the index is out of range. For example, "a\nb\nc\n" with index 1 and "X" becomes
  // "a\nX\nc\n".
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = signature.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(signature.substr(start, end - start));
  }
  lines.at(index) = line;
  std::string out;
  for (const auto& each : lines) out += each + "\n";
  return out;
}

TEST(MinisignTest, PublicKeyIsReadFromTheSettingTheKeyFileOrTheKeyLine) {
  const auto pair = testing::make_key_pair();
  const auto setting = testing::public_key_setting(pair);
  // The setting's length is fixed, and the bad key cut to its first 100 characters below depends
  // on it being longer.
  EXPECT_EQ(setting.size(), 152u);
  const auto file_text =
      "untrusted comment: minisign public key\n" + testing::public_key_line(pair);
  // The bare setting, a key file with its untrusted comment line, and the key line alone must all
  // give the same key id and key.
  for (const auto& text : {setting, file_text, testing::public_key_line(pair)}) {
    const auto key = parse_public_key(text);
    ASSERT_TRUE(key.has_value()) << text;
    EXPECT_EQ(key->key_id, pair.key_id);
    EXPECT_EQ(key->key, pair.public_key);
  }
  const std::string bad_keys[] = {"", "not base64!", testing::base64("Ed short"),
                                  setting.substr(0, 100), testing::base64(std::string(42, 'x'))};
  for (const auto& bad : bad_keys) {
    EXPECT_FALSE(parse_public_key(bad).has_value()) << bad;
  }
}

TEST(MinisignTest, VerifiesGoodSignaturesAndNamesWhatIsWrongWithBadOnes) {
  const auto pair = testing::make_key_pair();
  auto other = testing::make_key_pair();
  auto same_id_other_key = testing::make_key_pair();
  // Copying the key id onto a different key shows that a matching id alone is not enough.
  // Verification then reports a mismatch instead of "another key".
  same_id_other_key.key_id = pair.key_id;
  const auto file = bytes("the program's new file\n");
  const auto tampered = bytes("the program's new file!\n");
  const auto plain = testing::sign(file, pair, Algorithm::Plain);
  const auto prehashed = testing::sign(file, pair, Algorithm::Prehashed);
  // Longer than the pieces a file is read in.
  std::vector<std::uint8_t> large(300'001);
  // i * 7 truncated to a byte varies the content, so a wrong offset in piecewise reading would
  // change the hash.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  auto large_tampered = large;
  // Flipping a single bit far into the buffer checks that bytes after the first piece are covered
  // by the prehashed check.
  large_tampered[200'000] ^= 1;
  const auto large_prehashed = testing::sign(large, pair, Algorithm::Prehashed);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string signature;
    PublicKey key;
    const char* error;  // nullptr: valid
  };
  // The "three lines" case cuts at the newline before the final line. The text ends in '\n', so
  // rfind from size - 2 finds the one before it and drops the last line.
  const Case cases[] = {
      {"plain", file, plain, key_of(pair), nullptr},
      {"prehashed", file, prehashed, key_of(pair), nullptr},
      {"signature file as base64", file, testing::base64(prehashed), key_of(pair), nullptr},
      {"empty file", {}, testing::sign({}, pair), key_of(pair), nullptr},
      {"empty file, plain", {}, testing::sign({}, pair, Algorithm::Plain), key_of(pair), nullptr},
      {"large, plain", large, testing::sign(large, pair, Algorithm::Plain), key_of(pair), nullptr},
      {"large, prehashed", large, large_prehashed, key_of(pair), nullptr},
      {"large, tampered in a later piece", large_tampered, large_prehashed, key_of(pair),
       "the signature does not match the file"},
      {"tampered, plain", tampered, plain, key_of(pair), "the signature does not match the file"},
      {"tampered, prehashed", tampered, prehashed, key_of(pair),
       "the signature does not match the file"},
      {"other key", file, prehashed, key_of(other), "the file was signed with another key"},
      {"same key id, other key", file, prehashed, key_of(same_id_other_key),
       "the signature does not match the file"},
      {"trusted comment changed", file,
       with_line(prehashed, 2, "trusted comment: timestamp:0\tfile:other"), key_of(pair),
       "the signature's trusted comment does not match"},
      {"unknown algorithm", file,
       with_line(prehashed, 1, testing::base64("Ex" + std::string(72, 'a'))), key_of(pair),
       "the signature's algorithm is not supported"},
      {"signature line cut short", file, with_line(prehashed, 1, testing::base64("ED1234")),
       key_of(pair), "the signature is not a minisign signature"},
      {"signature line not base64", file, with_line(prehashed, 1, "@@@@"), key_of(pair),
       "the signature is not a minisign signature"},
      {"no trusted comment", file, with_line(prehashed, 2, "comment: x"), key_of(pair),
       "the signature is not a minisign signature"},
      {"three lines", file, prehashed.substr(0, prehashed.rfind('\n', prehashed.size() - 2)),
       key_of(pair), "the signature is not a minisign signature"},
      {"empty", file, "", key_of(pair), "the signature is not a minisign signature"},
      {"garbage", file, "hello, world", key_of(pair), "the signature is not a minisign signature"},
  };
  // The same answers for the bytes in memory and for a file that holds them.
  const auto path =
      std::filesystem::temp_directory_path() / ("drevane-minisign-" + std::to_string(::getpid()));
  // Each case overwrites the same file. The temporary stream closes at the end of the statement,
  // so the file is complete before verify_file reads it.
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.data.data()),
               static_cast<std::streamsize>(c.data.size()));
    // Both results go through the same checks, so memory and file verification must give identical
    // answers.
    for (const auto& result :
         {verify(c.data, c.signature, c.key), verify_file(path, c.signature, c.key)}) {
      if (c.error == nullptr) {
        EXPECT_TRUE(result.has_value()) << c.name << ": " << result.error();
      } else {
        // ASSERT makes sure the result holds an error before error() is read.
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
      }
    }
  }
  // After the file is removed, verify_file must report it as unreadable instead of giving a
  // verification error.
  std::filesystem::remove(path);
  const auto gone = verify_file(path, prehashed, key_of(pair));
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), "the downloaded file cannot be read");
}

}  // namespace
}  // namespace updater
