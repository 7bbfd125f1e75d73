// Micro-benchmarks of the XML layer's heavy operations: parsing a large source, building one person
// document as bytes, and a whole small conversion.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "convert/convert_tree.h"
#include "xml/xml_document.h"
#include "xml/xml_output.h"

namespace {

// A source of persons with Cyrillic text, nested data and, on every tenth, a 30,000-byte picture.
std::string SyntheticSource(int persons) {
  std::string picture;
  for (int line = 0; line < 527; ++line) picture += std::string(76, 'Q') + "\n";
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tomilrecord date=\"2026\">"
      "<tree file=\"f\" root=\"1\"/>\n<Pers>\n";
  for (int i = 0; i < persons; ++i) {
    const std::string id = std::to_string(i);
    xml += "  <p id=\"" + id + "\" x1=\"" + id + "\" y1=\"2\">\n    <name>Иван Петрович " + id +
           "</name>\n    <born><date>1901</date><place>Тверь</place></born>\n"
           "    <father id=\"" +
           std::to_string(i / 2) +
           "\"/>\n"
           "    <note>Жил &amp; работал в деревне</note>\n";
    if (i % 10 == 0)
      xml += "    <photo b64=\"T\">" + picture + "</photo><file>a" + id + ".jpg</file>\n";
    xml += "  </p>\n";
  }
  return xml + "</Pers></tomilrecord>\n";
}

std::filesystem::path ScratchFolder() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tomil-xml-bench";
  std::filesystem::create_directories(folder / "temp");
  return folder;
}

void BM_ParseSource(benchmark::State& state) {
  const std::string path = (ScratchFolder() / "source.xml").string();
  const std::string source = SyntheticSource(static_cast<int>(state.range(0)));
  std::ofstream(path, std::ios::binary) << source;
  for (auto _ : state) {
    tomil::XmlDocument document;
    document.OpenFile(path);
    benchmark::DoNotOptimize(document.Store());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_ParseSource)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BuildPersonDocument(benchmark::State& state) {
  tomil::OutputDocument document;
  for (auto _ : state) {
    document.CreateDocument("1.0");
    document.DeclareEncoding("windows-1251");
    document.AddTopComment("tomilrecord");
    tomil::OutputElement r = document.AddTopElement("r");
    r.WriteAttribute("id", "12345");
    for (int block = 0; block < 4; ++block) {
      tomil::OutputElement parent = r.AppendElement("parent");
      parent.WriteAttribute("id", std::to_string(block));
      for (int field = 0; field < 10; ++field) {
        parent.AppendElement("name").WriteText("Мария Ивановна Смирнова");
      }
    }
    benchmark::DoNotOptimize(document.Finish());
  }
}
BENCHMARK(BM_BuildPersonDocument)->Unit(benchmark::kMicrosecond);

// A whole conversion of a small synthetic tree, persons per second.
void BM_ConvertTree(benchmark::State& state) {
  const std::filesystem::path folder = ScratchFolder();
  const int persons = static_cast<int>(state.range(0));
  std::ofstream(folder / "tree.xml", std::ios::binary) << SyntheticSource(persons);
  struct Silent : tomil::PassListener {
    void PersonStarted(std::size_t, std::size_t) override {}
    void BusyChanged(bool) override {}
    void Finished() override {}
  } listener;
  for (auto _ : state) {
    tomil::ConversionState run;
    run.SourcePath = (folder / "tree.xml").string();
    run.OutputDir = (folder / "temp").string() + "/";
    run.SummaryPath = run.OutputDir + "tree.xml";
    tomil::ConvertTree(run, {.Listener = &listener});
  }
  state.SetItemsProcessed(state.iterations() * persons);
}
BENCHMARK(BM_ConvertTree)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
