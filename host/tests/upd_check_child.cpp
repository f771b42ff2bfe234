// One update check in a process of its own, as another copy of the host sharing the update
// folder runs it. Arguments: base address, key, tag, update folder, the embedded app script
// (its credentials are copied into the bundle). Prints the installed version and the error,
// one line each.
#include <cstddef>
#include <iostream>
#include <span>
#include <string>

#include "src/embedded_tree.h"
#include "src/upd.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string archive =
      kv::test::makeZip({{"web/index.html", "<html></html>"}, {"web/app.js", argv[5]}});
  const auto tree = kv::EmbeddedTree::open(
      std::span(reinterpret_cast<const std::byte*>(archive.data()), archive.size()), "web/");
  if (!tree) return 3;
  kv::upd::setBundleHook(
      [&tree](const std::filesystem::path& folder) { return kv::upd::patchBundle(*tree, folder); });
  const kv::upd::CheckResult result = kv::upd::Check(
      kv::upd::HttpClient{}, {.tag = argv[3], .key = argv[2], .base = argv[1]}, argv[4], 188);
  std::cout << result.installed << '\n' << result.error << '\n';
  return 0;
}
