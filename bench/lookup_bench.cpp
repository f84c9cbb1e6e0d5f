// The cost of a language-text lookup, alone and with a large registry file
// holding the language setting, and of reading macro texts, whose every line
// names keys through the language tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "cli/macro_text.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "tests/support/sim_process.h"

namespace {

constexpr const char* kKey = "MACRO_ACTION_ERR_DELAY_MAX";

uint16_t English() {
  return 0x0409;
}

// A registry file of about `bytes` bytes: many other programs' keys first,
// then the settings key with its language.
void WriteRegistry(const std::string& path, std::size_t bytes) {
  std::string text = "Windows Registry Editor Version 5.00\n";
  for (int key = 0; text.size() < bytes; ++key) {
    char line[128];
    std::snprintf(line, sizeof line, "\n[HKEY_CURRENT_USER\\Software\\Other\\Program%05d]\n", key);
    text += line;
    for (int value = 0; value < 20; ++value) {
      std::snprintf(line, sizeof line,
                    "\"Recent%02d\"=\"/home/user/documents/file%05d-%02d.txt\"\n", value, key,
                    value);
      text += line;
    }
  }
  text += "\n[HKEY_CURRENT_USER\\";
  text += settings::kSettingsKeyPath;
  text += "]\n\"dwLanguageId\"=dword:00000409\n";
  std::ofstream(path, std::ios::binary) << text;
}

// A language table on the build's language files, with the language setting
// in a registry file of `registryBytes` (none for 0).
class Languages {
 public:
  explicit Languages(std::size_t registryBytes) {
    if (registryBytes > 0) {
      WriteRegistry(folder_.path() + "/registry.reg", registryBytes);
      registry_ = std::make_unique<platform::Registry>(folder_.path() + "/registry.reg");
      key_ = std::make_unique<platform::RegistryKey>(registry_.get(), settings::kSettingsKeyPath);
    }
    table_ = std::make_unique<settings::LanguageTable>(QUORVANE_PROGRAM_DIR, key_.get(), &English);
    settings::InstallLanguageTable(table_.get());
  }
  ~Languages() { settings::InstallLanguageTable(nullptr); }

 private:
  testsupport::TempFolder folder_;
  std::unique_ptr<platform::Registry> registry_;
  std::unique_ptr<platform::RegistryKey> key_;
  std::unique_ptr<settings::LanguageTable> table_;
};

void LookUp(benchmark::State& state, std::size_t registryBytes) {
  const Languages languages(registryBytes);
  if (settings::Text(kKey) == settings::kMissingText) state.SkipWithError("no language file");
  for (auto _ : state) benchmark::DoNotOptimize(settings::Text(kKey));
}

void BM_LookupText(benchmark::State& state) {
  LookUp(state, 0);
}

void BM_LookupTextWithLargeRegistry(benchmark::State& state) {
  LookUp(state, 1 << 20);
}

std::string MacroText(int events) {
  std::string text = "# typed by hand\n";
  for (int i = 0; i < events; ++i)
    text += i % 2 == 0 ? "press Left Shift\n" : "release Left Shift\n";
  return text;
}

void ParseMacro(benchmark::State& state, int events, std::size_t registryBytes, bool accepted) {
  const Languages languages(registryBytes);
  const std::string text = MacroText(events);
  for (auto _ : state) {
    const cli::ParsedMacro parsed = cli::ParseMacroText(text);
    if (parsed.error.empty() != accepted) state.SkipWithError(parsed.error.c_str());
    benchmark::DoNotOptimize(parsed.actions.data());
  }
}

// One event more than a macro holds: every line is read before the refusal.
void BM_RejectLongMacro(benchmark::State& state) {
  ParseMacro(state, 2001, 4096, false);
}

void BM_ParseMacroWithLargeRegistry(benchmark::State& state) {
  ParseMacro(state, 100, 1 << 20, true);
}

}  // namespace

BENCHMARK(BM_LookupText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupTextWithLargeRegistry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RejectLongMacro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMacroWithLargeRegistry)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
