// Micro-benchmarks of the tables that find outside text again: the person index (ids that are
// plain numbers go through an array, any other id through the keyed hash), the table of written
// files, and the keyed hash itself beside the standard library's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/keyed_hash.h"
#include "convert/person_index.h"
#include "convert/written_files.h"
#include "xml/xml_document.h"

namespace {

constexpr int kPersons = 50'000;

// The ids of the persons: plain numbers, or the same numbers after a letter.
std::string IdOf(int number, bool text) { return (text ? "p" : "") + std::to_string(number); }

// A source of persons without data: the index reads only the person list and the ids.
std::string PersonListPath(bool text_ids) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "tomil-convert-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (text_ids ? "text-ids.xml" : "number-ids.xml");
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tomilrecord><Pers>\n";
  for (int i = 0; i < kPersons; ++i) out << "<p id=\"" << IdOf(i, text_ids) << "\"/>\n";
  out << "</Pers></tomilrecord>\n";
  return path.string();
}

// The index built, then four lookups a person (parents, a spouse, a child, as a tree has).
void BM_PersonIndex(benchmark::State& state) {
  const bool text_ids = state.range(0) != 0;
  tomil::XmlDocument document;
  document.OpenFile(PersonListPath(text_ids));
  const tomil::XmlNode list =
      document.TopNodes().FindChild("tomilrecord").ChildList().FindChild("Pers");
  std::vector<std::string> references;
  for (int i = 0; i < kPersons; ++i) {
    for (int step : {1, 7, 101, 997}) references.push_back(IdOf((i + step) % kPersons, text_ids));
  }
  tomil::PersonIndex index;
  for (auto _ : state) {
    index.Build(list);
    std::size_t found = 0;
    for (const std::string& id : references) found += index.Find(id).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
  state.SetLabel(text_ids ? "text ids" : "number ids");
}
BENCHMARK(BM_PersonIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every person document noted, then looked for again, as the pass does for each file it writes.
void BM_WrittenFiles(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kPersons; ++i) names.push_back(std::to_string(i) + ".xml");
  for (auto _ : state) {
    tomil::WrittenFiles files;
    for (std::size_t k = 0; k < names.size(); ++k) {
      tomil::FileWriter writer;
      writer.kind = tomil::FileWriter::Kind::PersonDocument;
      writer.position = k;
      writer.name = names[k];
      benchmark::DoNotOptimize(files.Note(writer));
    }
    std::size_t found = 0;
    for (const std::string& name : names) found += files.Contains(name);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_WrittenFiles)->Unit(benchmark::kMillisecond);

// One text of range(0) bytes hashed: the keyed hash (range(1) 1) or the standard one (0).
void BM_HashText(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  const tomil::KeyedHash keyed;
  const bool use_keyed = state.range(1) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(use_keyed ? keyed(text) : std::hash<std::string_view>{}(text));
  }
  state.SetLabel(use_keyed ? "SipHash-1-3, keyed" : "std::hash");
}
BENCHMARK(BM_HashText)->ArgsProduct({{8, 16, 64}, {0, 1}});

}  // namespace
