// The updater against a local update server on 127.0.0.1, with a key pair made for the test
// and bundles zipped on the fly.
#include "src/upd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "src/base64.h"
#include "src/embedded_tree.h"
#include "support/test_support.h"

namespace kv::upd {
namespace {

namespace fs = std::filesystem;
using test::listNames;
using test::makeZip;
using test::readText;
using test::TempDir;
using test::writeText;
using test::ZipEntry;

// The version code of the running build: a manifest code must be above it, and above any recorded
// code, to be installed.
constexpr long long kEmbeddedCode = 188;
// Both the signed message and each check's settings start with this tag.
constexpr const char* kTag = "test-tag";

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// i2d_PUBKEY allocates a DER SubjectPublicKeyInfo when `der` starts null, and OPENSSL_free
// releases it. The same encoding also carries the ED25519 key of the "bad key" case.
std::string publicKeyBase64(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return encodeBase64(bytes);
}

// Lowercase hex of the SHA-256 digest, two characters per byte: the byte 0xA7 becomes "a7", 64
// characters in all.
std::string sha256Hex(const std::string& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

// ECDSA P-256 over SHA-256, DER, in Base64: what the publishing tool produces.
class SigningKey {
 public:
  // Each instance generates a new key, so every fixture signs as a publisher of its own and
  // another instance's public key fails verification.
  SigningKey() : key_(EVP_EC_gen("P-256"), &EVP_PKEY_free) {}
  std::string publicBase64() const { return publicKeyBase64(key_.get()); }
  // EVP_DigestSign runs twice: first with a null buffer to get the largest possible length, then
  // to sign. A DER ECDSA signature can be a few bytes shorter than that maximum, so the string is
  // cut to the length actually written.
  std::string sign(const std::string& message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    const auto* data = reinterpret_cast<const unsigned char*>(message.data());
    std::size_t length = 0;
    EVP_DigestSign(context.get(), nullptr, &length, data, message.size());
    std::string signature(length, '\0');
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                   message.size());
    signature.resize(length);
    return encodeBase64(signature);
  }

 private:
  KeyPtr key_;
};

// Serves files under "/update/" from memory and counts what was asked for.
class UpdateServer {
 public:
  // The handler counts each request before its delay, so a test can see a request that is still
  // hanging. wait_for releases the mutex while it waits, so put, delay and requests keep working;
  // a name without a delay waits zero milliseconds, because operator[] inserts a zero duration.
  UpdateServer() {
    server_.Get(R"(/update/(.+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                  std::unique_lock guard(mutex_);
                  const std::string name = request.matches[1];
                  ++requests_[name];
                  // A slow answer, cut short when the server goes.
                  released_.wait_for(guard, delays_[name], [this] { return closing_; });
                  const auto found = files_.find(name);
                  if (found == files_.end()) {
                    response.status = 404;
                    return;
                  }
                  response.set_content(found->second, "application/octet-stream");
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // closing_ is set and waiters are woken before stop(), so a handler held by a minutes-long delay
  // returns at once and the join does not wait for it.
  ~UpdateServer() {
    {
      std::lock_guard guard(mutex_);
      closing_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  // Applies to requests that arrive later for that name.
  void delay(const std::string& name, std::chrono::milliseconds wait) {
    std::lock_guard guard(mutex_);
    delays_[name] = wait;
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/update/"; }
  void put(const std::string& name, std::string content) {
    std::lock_guard guard(mutex_);
    files_[name] = std::move(content);
  }
  // Counts accumulate from server start, and an unknown name counts 0, so tests compare before and
  // after values.
  int requests(const std::string& name) {
    std::lock_guard guard(mutex_);
    return requests_[name];
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::chrono::milliseconds> delays_;
  // Signalled only by the destructor, to end delays early.
  std::condition_variable released_;
  bool closing_ = false;
};

// `marker` tells bundles apart in index.html. app.js carries the empty credentials placeholder
// that patchBundle fills, and "ocr/" adds a folder entry with a nested file.
std::string bundleZip(const std::string& marker = "v") {
  return makeZip({{"index.html", "<html>" + marker + "</html>"},
                  {"app.js", "var k={cid:\"\",sec:\"\"};"},
                  {"ocr/", ""},
                  {"ocr/engine.js", "engine"}});
}

class UpdTest : public ::testing::Test {
 public:  // the failure table arranges its cases through the fixture
  // The bundle hook is global state, so it is cleared here to keep a hook from reaching the next
  // test.
  void TearDown() override { setBundleHook({}); }

  CheckSettings settings() const { return {kTag, key_.publicBase64(), server_.base()}; }
  // Not created in advance; several tests expect a failed check to leave it absent.
  fs::path updateDir() const { return folder_.path() / "updates"; }

  // Publishes a bundle under `file` with a manifest signed over what it carries, unless
  // `signedSha` names another hash to sign.
  void publish(long long vc, const std::string& ver, const std::string& zip,
               const std::string& file = "bundle.zip", std::string signedSha = "") {
    // The manifest always carries the true hash; only the signed message may name another, so the
    // signature and hash checks can be told apart.
    const std::string sha = sha256Hex(zip);
    if (signedSha.empty()) signedSha = sha;
    // For example "test-tag|2.17.130|190|bundle.zip|" followed by the hex hash.
    const std::string message =
        std::string(kTag) + "|" + ver + "|" + std::to_string(vc) + "|" + file + "|" + signedSha;
    // Bundle files accumulate on the server, but each call replaces the single manifest.
    server_.put(file, zip);
    server_.put(
        "manifest.json",
        nlohmann::json{
            {"ver", ver}, {"vc", vc}, {"file", file}, {"sha", sha}, {"sig", key_.sign(message)}}
            .dump());
  }

  CheckResult check() { return Check(HttpClient{}, settings(), updateDir(), kEmbeddedCode); }

  // This process's unpacking folder for a code.
  fs::path unpacking(long long vc) const {
    // For example "190.tmp.1234" when this process has pid 1234.
    return updateDir() / (std::to_string(vc) + ".tmp." + std::to_string(::getpid()));
  }

  // A version folder holding one file; no active record is written.
  void installFolder(long long vc) {
    writeText(updateDir() / std::to_string(vc) / "index.html", "x");
  }

  SigningKey key_;
  UpdateServer server_;
  TempDir folder_;
};

TEST_F(UpdTest, InstallsANewerSignedBundleAndServesIt) {
  publish(190, "2.17.130", bundleZip("new"));
  // Unpacking folders of checks that never finished, this build's and an older build's.
  writeText(updateDir() / "190.tmp" / "index.html", "old");
  writeText(updateDir() / "191.tmp.4242" / "index.html", "old");
  fs::path hookedFolder;
  // The hook runs on the unpacking folder after unpacking, so index.html already exists there. An
  // empty Error lets the installation go on.
  setBundleHook([&hookedFolder](const fs::path& folder) {
    hookedFolder = folder;
    EXPECT_TRUE(fs::is_regular_file(folder / "index.html"));
    return Error();
  });

  const CheckResult result = check();

  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.installed, "2.17.130");
  EXPECT_EQ(hookedFolder, unpacking(190));
  // The stale "190.tmp" and "191.tmp.4242" folders are gone as well, and nothing else is left.
  EXPECT_EQ(listNames(updateDir()), (std::vector<std::string>{"190", "active.json"}));
  EXPECT_EQ(readText(updateDir() / "190" / "index.html"), "<html>new</html>");
  EXPECT_EQ(readText(updateDir() / "190" / "ocr" / "engine.js"), "engine");
  const auto record = ReadActive(updateDir());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->vc, 190);
  EXPECT_EQ(record->ver, "2.17.130");
  EXPECT_EQ(record->tries, 0);
  // A new installation starts unconfirmed with no counted starts.
  EXPECT_FALSE(record->ok);
  // The record's folder is served even before it is confirmed.
  EXPECT_EQ(ActiveDir(updateDir(), kEmbeddedCode), updateDir() / "190");
  struct stat info {};
  ASSERT_EQ(stat((updateDir() / "active.json").c_str(), &info), 0);
  // Only the owner may read and write the record.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST_F(UpdTest, ACodeNotAboveTheCurrentOneInstallsNothing) {
  struct Case {
    const char* label;
    long long manifestCode;
    long long recordCode;  // 0: no record
  };
  for (const Case& c :
       {Case{"equal to the embedded code", 188, 0},
        Case{"equal to an unconfirmed record", 190, 190}, Case{"below the record", 189, 190}}) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty update folder.
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    if (c.recordCode > 0) {
      // Arguments are folder, code, version, counted starts and confirmed; an empty string means
      // success.
      ASSERT_EQ(writeActive(updateDir(), c.recordCode, "r", 1, false), "");
    }
    // Without a record this reads an empty string, and it is compared only when a record exists.
    const std::string before = readText(updateDir() / "active.json");
    publish(c.manifestCode, "2.17.x", bundleZip(), "same.zip");
    // The download counter runs across cases, so each case compares against its own starting
    // value.
    const int downloadsBefore = server_.requests("same.zip");

    const CheckResult result = check();

    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.installed, "");
    EXPECT_EQ(server_.requests("same.zip"), downloadsBefore);
    // Answers "" here, where the failure table below answers "err", so skipping is not a failure.
    EXPECT_EQ(updAnswer("check", settings(), updateDir(), kEmbeddedCode), "");
    if (c.recordCode > 0) {
      EXPECT_EQ(readText(updateDir() / "active.json"), before);
    } else {
      // Nothing to install creates neither a record nor a temporary folder.
      EXPECT_TRUE(listNames(updateDir()).empty());  // not even a temporary folder
    }
  }
}

TEST_F(UpdTest, ASignatureOverAnotherHashFailsBeforeAnyDownload) {
  const std::string zip = bundleZip();
  publish(190, "2.17.130", zip, "bundle.zip", sha256Hex(zip + "tampered"));

  const CheckResult result = check();

  EXPECT_EQ(result.error, "bad signature");
  // The signature is checked after the manifest arrives and before the bundle is requested, so the
  // update folder is never even created.
  EXPECT_EQ(server_.requests("manifest.json"), 1);
  EXPECT_EQ(server_.requests("bundle.zip"), 0);
  EXPECT_FALSE(fs::exists(updateDir()));
}

TEST_F(UpdTest, EveryFailureLeavesTheStateAsItWas) {
  struct Case {
    const char* expected;
    std::function<void(UpdTest&, CheckSettings&)> arrange;
  };
  // The two "insecure base" cases refuse plain http to other hosts, including one whose name only
  // begins with the loopback address.
  const std::vector<Case> cases = {
      {"insecure base", [](UpdTest&, CheckSettings& s) { s.base = "http://example.com/update/"; }},
      {"insecure base",
       [](UpdTest&, CheckSettings& s) { s.base = "http://127.0.0.1.example.com/update/"; }},
      {"http 404", [](UpdTest& t, CheckSettings& s) { s.base = t.server_.base() + "missing/"; }},
      {"bad manifest", [](UpdTest& t, CheckSettings&) { t.server_.put("manifest.json", "{"); }},
      {"bad manifest",
       [](UpdTest& t, CheckSettings&) {
         // "vc" as a string is refused like unparsable JSON.
         t.server_.put("manifest.json", R"({"ver":"2","vc":"190","file":"b.zip"})");
       }},
      {"too big",
       [](UpdTest& t, CheckSettings&) {
         // One byte over kManifestLimit is refused as "too big", whatever the content.
         t.server_.put("manifest.json", std::string(kManifestLimit + 1, ' '));
       }},
      {"bad key",
       [](UpdTest& t, CheckSettings& s) {
         t.publish(190, "2.17.130", bundleZip());
         // An ED25519 key is refused as "bad key", where another P-256 key below gives "bad
         // signature".
         KeyPtr other(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
         s.key = publicKeyBase64(other.get());
       }},
      {"bad signature",
       [](UpdTest& t, CheckSettings& s) {
         t.publish(190, "2.17.130", bundleZip());
         s.key = SigningKey().publicBase64();  // a key of another publisher
       }},
      {"bad file name",
       [](UpdTest& t, CheckSettings&) { t.publish(190, "2.17.130", bundleZip(), "../b.zip"); }},
      {"bad file name",
       [](UpdTest& t, CheckSettings&) { t.publish(190, "2.17.130", bundleZip(), "sub/b.zip"); }},
      {"hash mismatch",
       [](UpdTest& t, CheckSettings&) {
         t.publish(190, "2.17.130", bundleZip());
         // The manifest stays signed over the first bundle, so the swap is found only after
         // download, by its hash.
         t.server_.put("bundle.zip", bundleZip("swapped"));
       }},
      {"bundle has no index.html",
       [](UpdTest& t, CheckSettings&) {
         // A properly signed bundle that lacks index.html.
         t.publish(190, "2.17.130", makeZip({{"app.js", "x"}}));
       }},
      {"hook failed",
       [](UpdTest& t, CheckSettings&) {
         t.publish(190, "2.17.130", bundleZip());
         // The hook's message becomes the check's error unchanged.
         setBundleHook([](const fs::path&) { return Error("hook failed"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    fs::remove_all(updateDir());
    // Before each case: an installed 189 with an unconfirmed record at two starts, which must come
    // out byte for byte the same.
    installFolder(189);
    ASSERT_EQ(writeActive(updateDir(), 189, "2.17.129", 2, false), "");
    const std::string recordBefore = readText(updateDir() / "active.json");
    // Cases that fail before fetching the manifest leave this empty one in place; the others
    // publish over it.
    server_.put("manifest.json", "");  // each case publishes its own
    // Clears a hook left by an earlier case.
    setBundleHook({});
    CheckSettings s = settings();
    c.arrange(*this, s);

    const CheckResult result = Check(HttpClient{}, s, updateDir(), kEmbeddedCode);

    EXPECT_EQ(result.error, c.expected);
    EXPECT_EQ(result.installed, "");
    EXPECT_EQ(readText(updateDir() / "active.json"), recordBefore);
    // No temporary or version folder survives a failure.
    EXPECT_EQ(listNames(updateDir()), (std::vector<std::string>{"189", "active.json"}));
    // The "check" answer reports the failure as "err".
    EXPECT_EQ(updAnswer("check", s, updateDir(), kEmbeddedCode), "err");
  }
}

TEST_F(UpdTest, UnsafeEntryNamesFailAndLeaveNoFolder) {
  for (const std::string name :
       {"../escape.txt", "ocr/../../escape.txt", "ocr\\evil.js", "c:evil.js", "/etc/evil.js"}) {
    SCOPED_TRACE(name);
    fs::remove_all(updateDir());
    publish(190, "2.17.130", makeZip({{"index.html", "<html></html>"}, {name, "evil"}}));

    const CheckResult result = check();

    EXPECT_EQ(result.error, "unsafe path");
    EXPECT_FALSE(fs::exists(updateDir() / "190"));
    EXPECT_FALSE(fs::exists(unpacking(190)));
    // Nothing was written outside the update folder.
    EXPECT_FALSE(fs::exists(updateDir() / "escape.txt"));
    EXPECT_FALSE(ReadActive(updateDir()));
  }
}

TEST(SafeName, RejectsNamesThatCouldLeaveTheFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  for (const Case& c :
       {Case{"index.html", true}, Case{"ocr/eng.traineddata", true}, Case{"a.b.c", true},
        Case{"", false}, Case{"/abs", false}, Case{"..", false}, Case{"a/..b", false},
        Case{"a\\b", false}, Case{"C:x", false}}) {
    EXPECT_EQ(safeName(c.name), c.safe) << c.name;
  }
}

TEST_F(UpdTest, ABundleOfExactly40MiBIsAcceptedAndOneByteMoreIsTooBig) {
  // Stored entries grow the archive byte for byte, so one measurement fixes the padding.
  const auto zipWithPadding = [](std::size_t padding) {
    return makeZip({{"index.html", "<html></html>"}, {"pad.bin", std::string(padding, 'p')}}, true);
  };
  // With stored entries the archive is padding plus a fixed overhead: if 1000 bytes of padding
  // give 1250 bytes, the overhead is 250.
  const std::size_t overhead = zipWithPadding(1000).size() - 1000;
  const std::string exact = zipWithPadding(kBundleLimit - overhead);
  // Confirms that the padding arithmetic really hits kBundleLimit.
  ASSERT_EQ(exact.size(), kBundleLimit);
  const std::string oneMore = zipWithPadding(kBundleLimit - overhead + 1);
  ASSERT_EQ(oneMore.size(), kBundleLimit + 1);

  // One byte over is refused, then the exact size is published under the same name and installed.
  publish(190, "2.17.130", oneMore, "big.zip");
  EXPECT_EQ(check().error, "too big");
  EXPECT_FALSE(fs::exists(updateDir() / "190"));

  publish(190, "2.17.130", exact, "big.zip");
  const CheckResult result = check();
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.installed, "2.17.130");
  EXPECT_EQ(fs::file_size(updateDir() / "190" / "pad.bin"), kBundleLimit - overhead);
}

TEST(Unzip, DeclaredSizesAbove120MiBAreTooBig) {
  TempDir folder;
  const std::size_t half = kUnpackedLimit / 2;
  // half plus half + 1 declares one byte more than kUnpackedLimit; zeros deflate well, so the
  // archive itself is small.
  const std::string zip = makeZip({{"a.bin", std::string(half, '\0')},
                                   {"b.bin", std::string(half + 1, '\0')},
                                   {"c.txt", "after"}});

  // unzip is called directly, so no bundle size limit applies.
  EXPECT_EQ(unzip(zip, folder.path() / "out"), "too big");
  // The over-limit entry and every entry after it are never written.
  EXPECT_FALSE(fs::exists(folder.path() / "out" / "b.bin"));
  EXPECT_FALSE(fs::exists(folder.path() / "out" / "c.txt"));
}

TEST(Unzip, NotAnArchiveIsAnError) {
  TempDir folder;
  // Bytes that are not an archive give a non-empty error.
  EXPECT_NE(unzip("not a zip at all", folder.path() / "out"), "");
}

TEST_F(UpdTest, ThreeUnconfirmedStartsAreAllowedAndTheFourthRollsBack) {
  installFolder(190);
  ASSERT_EQ(writeActive(updateDir(), 190, "2.17.130", 0, false), "");

  for (int start = 1; start <= 3; ++start) {
    // Each start of an unconfirmed installation adds one to tries; up to three, the installed
    // folder still serves.
    OnStart(updateDir());
    const auto record = ReadActive(updateDir());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->tries, start);
    EXPECT_EQ(ActiveDir(updateDir(), kEmbeddedCode), updateDir() / "190");
  }
  // The fourth start removes the record, so the embedded bundle serves again and "status" answers
  // "".
  OnStart(updateDir());

  EXPECT_FALSE(fs::exists(updateDir() / "active.json"));
  EXPECT_EQ(ActiveDir(updateDir(), kEmbeddedCode), fs::path());
  EXPECT_EQ(updAnswer("status", settings(), updateDir(), kEmbeddedCode), "");
  EXPECT_TRUE(fs::exists(updateDir() / "190" / "index.html"));  // stays until pruned
}

TEST_F(UpdTest, AConfirmedBundleIsNotCountedAtStart) {
  installFolder(190);
  ASSERT_EQ(writeActive(updateDir(), 190, "2.17.130", 2, true), "");
  // Once confirmed, starts no longer count, so tries stays 2 and there is no rollback.
  for (int start = 0; start < 5; ++start) OnStart(updateDir());
  const auto record = ReadActive(updateDir());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->tries, 2);
  EXPECT_TRUE(record->ok);
}

TEST_F(UpdTest, OnlyOkWithTheRecordedCodeConfirms) {
  fs::create_directories(updateDir());
  ASSERT_EQ(writeActive(updateDir(), 190, "2.17.130", 2, false), "");
  const std::string before = readText(updateDir() / "active.json");

  for (const char* operation :
       {"ok:189", "ok:191", "ok:", "ok:190x", "ok:-190", "ok: 190", "ok 190", "confirm"}) {
    SCOPED_TRACE(operation);
    EXPECT_EQ(updAnswer(operation, settings(), updateDir(), kEmbeddedCode), "");
    EXPECT_EQ(readText(updateDir() / "active.json"), before);
  }
  // "status" answers "code|version".
  EXPECT_EQ(updAnswer("status", settings(), updateDir(), kEmbeddedCode), "190|2.17.130");

  EXPECT_EQ(updAnswer("ok:190", settings(), updateDir(), kEmbeddedCode), "");
  const auto record = ReadActive(updateDir());
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->ok);
  // Confirming keeps the counted starts.
  EXPECT_EQ(record->tries, 2);
}

TEST_F(UpdTest, InstallingKeepsTheTwoNewestFolders) {
  installFolder(189);
  installFolder(190);
  ASSERT_EQ(writeActive(updateDir(), 190, "2.17.130", 0, true), "");
  // A name that is not a code is never pruned.
  fs::create_directories(updateDir() / "notes");  // not a version folder: never pruned
  publish(191, "2.17.131", bundleZip());

  EXPECT_EQ(check().installed, "2.17.131");

  // 189 is pruned and the new 191 plus the previous 190 stay.
  EXPECT_EQ(listNames(updateDir()),
            (std::vector<std::string>{"190", "191", "active.json", "notes"}));
}

TEST_F(UpdTest, PruningNeverRemovesTheBundleJustInstalled) {
  // Folders of higher codes left behind by a rolled-back installation.
  installFolder(195);
  installFolder(196);
  publish(191, "2.17.131", bundleZip());

  EXPECT_EQ(check().installed, "2.17.131");

  // Of the higher leftovers only 196 stays beside the new 191; 195 is pruned.
  EXPECT_EQ(listNames(updateDir()), (std::vector<std::string>{"191", "196", "active.json"}));
  EXPECT_EQ(ActiveDir(updateDir(), kEmbeddedCode), updateDir() / "191");
}

TEST_F(UpdTest, TwoChecksAtOnceInstallOnce) {
  publish(190, "2.17.130", bundleZip());
  CheckResult first;
  CheckResult second;
  // Two threads of one process; the other process case is tested below.
  std::thread other([&] { second = check(); });
  first = check();
  other.join();

  EXPECT_EQ(first.error, "");
  EXPECT_EQ(second.error, "");
  EXPECT_EQ(first.installed + second.installed, "2.17.130");  // one installs, one finds it done
  // The second check does not download again.
  EXPECT_EQ(server_.requests("bundle.zip"), 1);
  EXPECT_EQ(listNames(updateDir()), (std::vector<std::string>{"190", "active.json"}));
}

std::unique_ptr<EmbeddedTree> embeddedWithScript(const std::string& script) {
  // The archive is kept for the whole process because the tree keeps reading from these bytes
  // after open returns.
  static std::vector<std::string> archives;  // the tree reads from the bytes it was given
  archives.push_back(makeZip({{"web/index.html", "<html></html>"}, {"web/app.js", script}}));
  const std::string& bytes = archives.back();
  return EmbeddedTree::open(
      std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()), "web/");
}

TEST(PatchBundle, FillsThePlaceholderWithTheEmbeddedCredentials) {
  struct Case {
    const char* label;
    std::string embedded;
    std::string bundle;
    std::string expected;
  };
  // Only the first embedded literal with a non-empty cid is copied, and only into the first empty
  // placeholder; an embedded script without a cid, or a bundle with its own values, leaves the
  // bundle as it was.
  const std::vector<Case> cases = {
      {"first non-empty literal, first placeholder",
       R"(a={cid:"",sec:""};b={cid:"12-x.apps",sec:"S3c"};c={cid:"9",sec:"9"})",
       R"(x={cid:"",sec:""};y={cid:"",sec:""})",
       R"(x={cid:"12-x.apps",sec:"S3c"};y={cid:"",sec:""})"},
      {"embedded without credentials", R"(a={cid:"",sec:"1"})", R"(x={cid:"",sec:""})",
       R"(x={cid:"",sec:""})"},
      {"bundle without placeholder", R"(b={cid:"1",sec:"2"})", R"(x={cid:"own",sec:"own"})",
       R"(x={cid:"own",sec:"own"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir folder;
    writeText(folder.path() / "app.js", c.bundle);
    const auto tree = embeddedWithScript(c.embedded);
    ASSERT_TRUE(tree);

    EXPECT_EQ(patchBundle(*tree, folder.path()), "");
    EXPECT_EQ(readText(folder.path() / "app.js"), c.expected);
  }
}

TEST_F(UpdTest, ABundleWithoutAppScriptIsNotInstalledWhenCredentialsMustBeCopied) {
  const auto tree = embeddedWithScript(R"(k={cid:"1",sec:"2"})");
  // The hook copies the embedded credentials, so a bundle without app.js must fail.
  setBundleHook([&tree](const fs::path& folder) { return patchBundle(*tree, folder); });
  publish(190, "2.17.130", makeZip({{"index.html", "<html></html>"}}));

  EXPECT_NE(check().error, "");
  EXPECT_FALSE(fs::exists(updateDir() / "190"));
  EXPECT_FALSE(fs::exists(unpacking(190)));
  EXPECT_FALSE(ReadActive(updateDir()));

  publish(190, "2.17.130", bundleZip());
  EXPECT_EQ(check().installed, "2.17.130");
  // The bundle's placeholder now holds the embedded values.
  EXPECT_EQ(readText(updateDir() / "190" / "app.js"), R"(var k={cid:"1",sec:"2"};)");
}

TEST_F(UpdTest, ARolledBackCodeIsNeverInstalledAgain) {
  publish(190, "2.17.130", bundleZip());
  ASSERT_EQ(check().installed, "2.17.130");
  // Four starts without confirmation roll 190 back and add it to the refused codes.
  for (int start = 0; start < 4; ++start) OnStart(updateDir());
  ASSERT_FALSE(ReadActive(updateDir()));
  EXPECT_EQ(refusedCodes(updateDir()), std::vector<long long>{190});

  const CheckResult again = check();

  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.installed, "");
  EXPECT_FALSE(ReadActive(updateDir()));
  // The refused code is skipped before any download; the one download is from the first check.
  EXPECT_EQ(server_.requests("bundle.zip"), 1);
  // A later code still installs, and the record keeps its four fields only.
  publish(191, "2.17.131", bundleZip(), "bundle191.zip");
  EXPECT_EQ(check().installed, "2.17.131");
  EXPECT_EQ(nlohmann::json::parse(readText(updateDir() / "active.json")),
            (nlohmann::json{{"vc", 191}, {"ver", "2.17.131"}, {"tries", 0}, {"ok", false}}));
  EXPECT_EQ(refusedCodes(updateDir()), std::vector<long long>{190});
}

TEST_F(UpdTest, StoppingEndsADownloadAndAWaitForAnotherCheck) {
  struct Case {
    const char* label;
    bool otherHoldsTheFolder;  // else the bundle download hangs
  };
  for (const Case& c : {Case{"download", false}, Case{"waiting for the folder", true}}) {
    SCOPED_TRACE(c.label);
    fs::remove_all(updateDir());
    fs::create_directories(updateDir());
    publish(190, "2.17.130", bundleZip());
    // In the download case the bundle hangs for five minutes; otherwise it answers at once and the
    // lock is what blocks.
    server_.delay("bundle.zip",
                  c.otherHoldsTheFolder ? std::chrono::milliseconds(0) : std::chrono::minutes(5));
    // Another process's check holds the folder: flock is per open folder, as between processes.
    const int held = ::open(updateDir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    if (c.otherHoldsTheFolder) {
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    const int bundleRequests = server_.requests("bundle.zip");

    TaskGroup tasks;
    std::atomic<bool> began = false;
    CheckResult result;
    tasks.start([&] {
      began = true;
      // The stop token lets TaskGroup::stop end the download or the wait; the five-minute timeout
      // is long enough that only stopping can end them.
      result = Check(HttpClient{.timeout = std::chrono::minutes(5), .stop = tasks.token()},
                     settings(), updateDir(), kEmbeddedCode);
    });
    // Waits until the check is where it blocks: asking for the bundle, or at the lock.
    for (int i = 0; i < 500; ++i) {
      if (c.otherHoldsTheFolder ? began.load() : server_.requests("bundle.zip") > bundleRequests) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // `began` shows only that the task started, so the extra pause lets the check reach the lock.
    if (c.otherHoldsTheFolder) std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Returns true only if the task ended within 10 s.
    EXPECT_TRUE(tasks.stop(std::chrono::seconds(10))) << "the check did not end when stopped";
    ::close(held);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.installed, "");
    // A cancelled check leaves no record and no temporary folder.
    EXPECT_EQ(listNames(updateDir()), std::vector<std::string>{});
    // Resets the delay so the next case does not hang.
    server_.delay("bundle.zip", std::chrono::milliseconds(0));
  }
}

// Two copies of the host share the update folder; both check for the same update at once.
TEST_F(UpdTest, TwoProcessesInstallingTheSameUpdateLeaveOneCompletePatchedTree) {
  publish(190, "2.17.130", bundleZip());
  // 60 ms on the bundle keeps both child processes inside the check at the same time.
  server_.delay("bundle.zip", std::chrono::milliseconds(60));  // both are in the check at once
  const std::string credentials = R"(var c={cid:"id-1",sec:"secret-1"};)";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round uses a fresh update folder, so every round installs anew.
    const fs::path folder = folder_.path() / ("round-" + std::to_string(round));
    const int bundleRequests = server_.requests("bundle.zip");
    struct Child {
      pid_t pid = -1;
      int output = -1;
    };
    std::array<Child, 2> children;
    for (Child& child : children) {
      std::array<int, 2> pipe{};
      ASSERT_EQ(::pipe(pipe.data()), 0);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // The child's stdout goes to the pipe's write end, and the child closes its copy of the read
      // end.
      posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipe[0]);
      const std::string key = key_.publicBase64();
      const std::string base = server_.base();
      const std::string dir = folder.string();
      // The order the helper expects: base, key, tag, update folder, app script.
      std::array<char*, 7> argv = {const_cast<char*>(KV_UPD_CHILD),
                                   const_cast<char*>(base.c_str()),
                                   const_cast<char*>(key.c_str()),
                                   const_cast<char*>(kTag),
                                   const_cast<char*>(dir.c_str()),
                                   const_cast<char*>(credentials.c_str()),
                                   nullptr};
      ASSERT_EQ(posix_spawn(&child.pid, KV_UPD_CHILD, &actions, nullptr, argv.data(), environ), 0);
      posix_spawn_file_actions_destroy(&actions);
      ::close(pipe[1]);
      child.output = pipe[0];
    }
    std::vector<std::string> answers;
    for (Child& child : children) {
      std::string text;
      std::array<char, 256> chunk{};
      ssize_t got = 0;
      while ((got = ::read(child.output, chunk.data(), chunk.size())) > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(got));
      }
      ::close(child.output);
      int status = 0;
      ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      answers.push_back(text);
    }
    // Which child installs varies, so answers are sorted; "\n\n" sorts before the answer that
    // starts with a digit.
    std::sort(answers.begin(), answers.end());
    // "installed\nerror\n": one installs, the other finds it done; neither fails.
    EXPECT_EQ(answers, (std::vector<std::string>{"\n\n", "2.17.130\n\n"}));
    // The two processes together downloaded the bundle once.
    EXPECT_EQ(server_.requests("bundle.zip") - bundleRequests, 1);
    EXPECT_EQ(listNames(folder), (std::vector<std::string>{"190", "active.json"}));
    EXPECT_EQ(listNames(folder / "190"), (std::vector<std::string>{"app.js", "index.html", "ocr"}));
    EXPECT_EQ(readText(folder / "190" / "index.html"), "<html>v</html>");
    EXPECT_EQ(readText(folder / "190" / "ocr" / "engine.js"), "engine");
    // The child's hook copied the credentials from the script passed as its last argument.
    EXPECT_EQ(readText(folder / "190" / "app.js"), R"(var k={cid:"id-1",sec:"secret-1"};)");
    EXPECT_EQ(ActiveDir(folder, kEmbeddedCode), folder / "190");
  }
}

TEST(UpdateTask, ChecksAfterTheFirstDelayThenPeriodicallyAndStopsWithItsGroup) {
  std::atomic<int> calls = 0;
  {
    TaskGroup tasks;
    // First delay 30 ms, then every 20 ms: no call by 10 ms, and calls at about 30, 50 and 70 ms,
    // so at least three by 160 ms.
    startUpdateTask(
        tasks,
        [&calls] {
          ++calls;
          // A throwing check does not end the loop.
          throw std::runtime_error("a failing check keeps the rhythm");
        },
        std::chrono::milliseconds(30), std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_GE(calls, 3);
  }
  // Leaving the block destroyed the TaskGroup, which stopped the task, so the count no longer
  // changes.
  const int afterStop = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(calls, afterStop);
}

TEST(UpdateTask, StoppingDoesNotWaitOutTheSleep) {
  TaskGroup tasks;
  startUpdateTask(
      tasks, [] {}, std::chrono::hours(1), std::chrono::hours(6));
  // An hour-long first sleep still ends within the 5 s bound, so stopping interrupts the sleep.
  EXPECT_TRUE(tasks.stop(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace kv::upd
