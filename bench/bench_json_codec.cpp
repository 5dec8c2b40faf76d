// Decoding a page of 10,000 event-shaped records through the codec, against the raw parse alone;
// encoding the decoded page, against Qt's own compact writing of the parsed document.

#include "BenchRatio.h"

#include "ZuvexCore/Support/Json.h"


namespace benchmodel {

// Member names match the keys makePage writes, so renaming a member means changing the generated
// text too.
struct ToolInput
{
    QString command;
    std::optional<QString> description;
    std::optional<qint64> timeout;
};
// Boost.Describe sees just the members listed here; a new field must be added to this list as well
// as to the struct.
BOOST_DESCRIBE_STRUCT(ToolInput, (), (command, description, timeout))

struct Payload
{
    QString text;
    // Engaged for tool_use records only, together with input; text records carry neither key.
    std::optional<QString> toolName;
    std::optional<ToolInput> input;
    qint64 tokens = 0;
    bool partial = false;
};
BOOST_DESCRIBE_STRUCT(Payload, (), (text, toolName, input, tokens, partial))

struct Record
{
    qint64 seq = 0;
    QString type;
    double ts = 0;
    Payload payload;
};
BOOST_DESCRIBE_STRUCT(Record, (), (seq, type, ts, payload))

struct Page
{
    QList<Record> events;
    bool hasMore = false;
};
BOOST_DESCRIBE_STRUCT(Page, (), (events, hasMore))

} // namespace benchmodel

namespace {

// Builds the JSON by hand, so the input does not depend on the codec being measured.
QByteArray makePage()
{
    QByteArray out = "{\"hasMore\":true,\"events\":[";
    for (int i = 1; i <= 10000; ++i) {
        if (i > 1)
            out += ',';
        // For i = 3 this gives type tool_use, ts 1765000002194.5, the sentence four times and 51
        // tokens. Format 'f' with one decimal keeps the half milliseconds and avoids an exponent.
        out += "{\"seq\":" + QByteArray::number(i) + ",\"type\":\"" + (i % 3 ? "text" : "tool_use")
               + "\",\"ts\":" + QByteArray::number(1765000000000.0 + i * 731.5, 'f', 1) + ",\"payload\":{\"text\":\""
               + QByteArray("Checking the build output and the failing test case ").repeated(1 + i % 4)
               + "\",\"tokens\":" + QByteArray::number(i * 17);
        if (i % 3 == 0)
            out += ",\"toolName\":\"Bash\",\"input\":{\"command\":\"cmake --build build -j 8\",\"description\":\"Build\","
                   "\"timeout\":120000}";
        out += ",\"partial\":false}}";
    }
    out += "]}";
    return out;
}

// Built on the first call and kept, so the benchmarks here all work on identical bytes.
const QByteArray& page()
{
    static const QByteArray bytes = makePage();
    return bytes;
}

void BM_RawParse(benchmark::State& state)
{
    zuvex::bench::rawParse(state, page());
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);

void BM_CodecDecode(benchmark::State& state)
{
    for (auto _ : state) {
        auto decoded = zuvex::json::decodeBytes<benchmodel::Page>(page());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_CodecDecode)->Unit(benchmark::kMillisecond);

void BM_RawSerialize(benchmark::State& state)
{
    // Parsed before the loop, so that only the writing is timed.
    const QJsonDocument doc = QJsonDocument::fromJson(page());
    for (auto _ : state) {
        auto bytes = doc.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_RawSerialize)->Unit(benchmark::kMillisecond);

void BM_CodecEncode(benchmark::State& state)
{
    // Decoding stays outside the timed loop; the same value is encoded in each iteration.
    const auto decoded = zuvex::json::decodeBytes<benchmodel::Page>(page());
    for (auto _ : state) {
        auto bytes = zuvex::json::encodeBytes(decoded);
        benchmark::DoNotOptimize(bytes);
    }
    // Counts the source page's size, not the encoded output's, so the throughput shares one base
    // with BM_RawSerialize.
    state.SetBytesProcessed(state.iterations() * page().size());
}
BENCHMARK(BM_CodecEncode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The strings must equal the registered benchmark names, which carry no suffix here because no
    // MinTime or Iterations is set.
    return zuvex::bench::runWithRatios(argc, argv, {{"codec decode / raw parse", "BM_CodecDecode", "BM_RawParse", 1.5},
                                                   {"codec encode / raw serialize", "BM_CodecEncode", "BM_RawSerialize", 0.5}});
}
