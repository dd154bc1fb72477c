// Formatting in-process: the JSON pretty-printer on API-shaped data, measured and streamed; the
// whole-process comparison with jq and python is format_compare.sh.
#include "core/utils/body_formatter.h"
#include "core/utils/json_pretty_printer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A list endpoint's page: objects with ids, names, nested addresses, tags and numbers.
std::string apiShapedJson(size_t targetBytes) {
    // Values depend on the index alone, so every run gets the same text. The size is tested before
    // each object and the closing part comes after, so the result ends somewhat above targetBytes.
    std::string out = "{\"data\":[";
    for (size_t i = 0; out.size() < targetBytes; ++i) {
        if (i != 0) {
            out += ',';
        }
        const std::string n = std::to_string(i);
        // Adding i to a twelve-digit number keeps the last uuid group at twelve digits.
        out += "{\"id\":" + n + ",\"uuid\":\"1b4e28ba-2fa1-11d2-883f-" + std::to_string(100000000000 + i) +
               "\",\"name\":\"User " + n + "\",\"email\":\"user" + n +
               "@example.com\",\"active\":" + (i % 3 ? "true" : "false") + ",\"score\":" + std::to_string(i % 997) +
               ".25,\"address\":{\"street\":\"" + n + " Main St\",\"city\":\"Springfield\",\"zip\":\"0" + n +
               "\",\"geo\":{\"lat\":-37.3159,\"lng\":81.1496}},\"tags\":[\"alpha\",\"beta\",\"caf\xC3\xA9\"]," +
               "\"note\":null}";
    }
    out += "],\"meta\":{\"page\":1,\"total\":1000000}}";
    return out;
}

// Built on the first call and shared by the three benchmarks, so they work on the same 20 MiB of
// input.
const std::string& body() {
    static const std::string text = apiShapedJson(20u << 20);
    return text;
}

void BM_JsonFormat_ToString(benchmark::State& state) {
    for (auto _ : state) {
        auto formatted = vantiro::formatBody(body(), vantiro::ContentType::json);
        benchmark::DoNotOptimize(formatted);
    }
    // Counts input bytes, not the longer formatted output, which keeps the rates of the three
    // benchmarks comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body().size()));
}

void BM_JsonValidate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantiro::JsonPrettyPrinter::isValid(body()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body().size()));
}

void BM_JsonFormat_Streamed(benchmark::State& state) {
    for (auto _ : state) {
        size_t total = 0;
        // Chunks are counted and dropped, so no complete formatted text is collected here, unlike
        // in the string variant.
        vantiro::JsonPrettyPrinter::write(body(), [&](std::string_view chunk) { total += chunk.size(); });
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body().size()));
}

BENCHMARK(BM_JsonValidate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonFormat_ToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonFormat_Streamed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
