// The message text rendered as HTML from memory into memory, without the
// disk: the CPU floor of a conversion, for a body of long plain lines and
// for one of short lines dense with markup, entities and quotes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>

#include "page/text_rendering.h"
#include "platform/stream.h"

namespace {

using vellumix::platform::InputStream;
using vellumix::platform::OutputStream;

// Lines of 0 to 12 words, a fifth of them quoted, blank lines between, in
// the host's line ends: the shape of bench/run-benchmarks.sh's dense body.
std::string DenseBody(std::size_t size) {
  const std::string_view words[] = {"<b>", "</b>", "&amp;", "a>b", "73",  "de",  "DL1ABC", "OE3XYZ", "G4KLM",
                                    "tnx", "fer",  "the",   "qso", "<i>", "&",   "rig", "ant",    "5/9",
                                    "QSL", "via",  "bureau", "cu", "agn"};
  std::mt19937 random(73);
  std::uniform_int_distribution<int> word_count(0, 12), word(0, std::size(words) - 1), percent(0, 99);
  std::string body;
  while (body.size() < size) {
    std::string line = percent(random) < 20 ? ">" : "";
    for (int k = word_count(random); k > 0; --k) {
      if (!line.empty()) line += ' ';
      line += words[word(random)];
    }
    body += line + "\r\n";
    if (percent(random) < 25) body += "\r\n";
  }
  return body;
}

std::string PlainBody(std::size_t size) {
  std::string body;
  for (int i = 0; body.size() < size; ++i) {
    body += i % 7 == 3 ? "> quoted <text> & more of the earlier mail\r\n" : "A line of the message text, 48 characters long.\r\n";
    if (i % 10 == 9) body += "\r\n";
  }
  return body;
}

void Render(benchmark::State& state, const std::string& body) {
  std::string page;
  page.reserve(body.size() * 2);
  for (auto _ : state) {
    page.clear();
    InputStream in = InputStream::FromText(body);
    OutputStream out = OutputStream::IntoText(page);
    vellumix::RenderText(in, out, false, true);
    out.Close();
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_RenderDense(benchmark::State& state) { Render(state, DenseBody(10 << 20)); }
void BM_RenderPlain(benchmark::State& state) { Render(state, PlainBody(10 << 20)); }
BENCHMARK(BM_RenderDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPlain)->Unit(benchmark::kMillisecond);

}  // namespace
