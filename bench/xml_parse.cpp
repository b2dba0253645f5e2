// Reading a 1 MB XML text through the engine's XML document: a root holding only
// comments, only CDATA sections, or only empty sibling elements. The document
// scans the text for its element depth and then parses it; both should take time
// linear in the text's length, in the sanitizer build as in Release.
#include <benchmark/benchmark.h>

#include <string>

#include "Utils/Xml.h"

namespace {

// A root element filled with `unit` up to 1 MB.
std::string FilledRoot(const std::string& unit) {
    std::string text = "<r>";
    while (text.size() < (size_t(1) << 20)) {
        text += unit;
    }
    return text + "</r>";
}

void BM_XmlParse(benchmark::State& state) {
    const char* const units[] = {"<!-- c -->", "<![CDATA[x]]>", "<a/>"};
    const char* const labels[] = {"comments", "CDATA", "elements"};
    const std::string text = FilledRoot(units[state.range(0)]);
    for (auto _ : state) {
        Xml::Document doc;
        const bool parsed = doc.Parse(text, Xml::OnMalformed::Rethrow());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetLabel(labels[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}  // namespace

BENCHMARK(BM_XmlParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
