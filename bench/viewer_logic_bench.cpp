// The recording viewer's logic on a week of rows at 200 ms (3,024,000 rows, made here): building
// the min/max pyramid, its bytes a row, extending it by a few rows, and the columns of one paint
// at 1600 pixels for the whole week, a day, an hour and a minute, panned across the week, with
// the caches warm and after other work has filled them. Prints one table.

#include "ViewLogic/MinMaxPyramid.h"
#include "ViewLogic/PlotColumns.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {
constexpr std::int64_t WeekStartUtcMs = 1'781'395'200'000; // 2026-12-14T00:00:00Z
constexpr std::int64_t RowSpacingMs = 200;
constexpr std::size_t WeekRows = 7 * 86'400 * 1000 / RowSpacingMs;
constexpr int PlotWidth = 1600;

// A day's swing on channel 0 with noise, a slow saw on channel 1, a failed scan in a thousand.
std::vector<TRecordRow> WeekOfRows() {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> noise(-40, 40);
    std::uniform_int_distribution<int> failure(0, 999);
    std::vector<TRecordRow> rows(WeekRows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRecordRow &row = rows[i];
        row.utcMs = WeekStartUtcMs + std::int64_t(i) * RowSpacingMs;
        if (failure(random) == 0) {
            row.error = 7;
            continue;
        }
        const double day = 2 * 3.141592653589793 * double(i) / (86'400'000.0 / RowSpacingMs);
        row.counts[0] = static_cast<std::uint16_t>(32'768 + std::lround(16'000 * std::sin(day)) +
                                                   noise(random));
        row.counts[1] = static_cast<std::uint16_t>((i / 50) % 60'000 + 1'000);
    }
    return rows;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

struct TFigure {
    double median, minimum, maximum;
};

// Times `work` `runs` times, `between` (untimed) before each.
TFigure Measure(int runs, const std::function<void(int)> &work,
                const std::function<void()> &between = {}) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (between)
            between();
        const auto start = std::chrono::steady_clock::now();
        work(run);
        times.push_back(MsSince(start));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

void Print(const char *what, TFigure figure, const char *unit, double scale = 1) {
    std::printf("| %-52s | %10.3f [%.3f .. %.3f] %s |\n", what, figure.median * scale,
                figure.minimum * scale, figure.maximum * scale, unit);
}

// Reads and writes 64 MiB, as the rest of a paint and the loader would between two paints.
void FillCaches() {
    static std::vector<std::uint64_t> other(8 << 20);
    for (std::uint64_t &word : other)
        word = word * 3 + 1;
}
} // namespace

int main() {
    const std::vector<TRecordRow> rows = WeekOfRows();
    std::printf("| %-52s | %-30s |\n", "figure (3,024,000 rows, a week at 200 ms)",
                "median [min .. max]");
    std::printf("|%s|%s|\n", std::string(54, '-').c_str(), std::string(32, '-').c_str());

    std::size_t checksum = 0; // kept, so that no work is optimised away
    Print("pyramid build (ms)",
          Measure(7, [&](int) { checksum += TMinMaxPyramid(rows).Summary(0, rows.size()).errors; }),
          "ms");
    const TMinMaxPyramid pyramid(rows);
    std::printf("| %-52s | %10.3f bytes a row %9s |\n", "pyramid memory",
                double(pyramid.MemoryBytes()) / double(rows.size()), "");

    // Following a file: 5 rows come at a time. In place, the vectors grow by doubling (the
    // slowest run is the one that moved them); copied first, as a copy-on-write follower does.
    std::vector<TRecordRow> growing(rows.begin(), rows.end() - 5 * 21);
    growing.reserve(rows.size());
    TMinMaxPyramid followed(growing);
    const auto fiveMore = [&] {
        growing.insert(growing.end(), rows.begin() + std::ptrdiff_t(growing.size()),
                       rows.begin() + std::ptrdiff_t(growing.size()) + 5);
    };
    Print("Extend by 5 rows, in place (us)",
          Measure(
              21, [&](int) { followed.Extend(growing); }, fiveMore),
          "us", 1000);
    growing.resize(rows.size() - 5 * 21);
    followed = TMinMaxPyramid(growing);
    Print("copy, then Extend by 5 rows (us)",
          Measure(
              21,
              [&](int) {
                  TMinMaxPyramid copy = followed;
                  copy.Extend(growing);
                  followed = std::move(copy);
              },
              fiveMore),
          "us", 1000);

    struct TSpan {
        const char *name;
        std::int64_t ms;
    };
    const TSpan spans[] = {{" week", 7 * 86'400'000LL},
                           {" day", 86'400'000},
                           {"n hour", 3'600'000},
                           {" minute", 60'000}};
    const std::int64_t weekMs = rows.back().utcMs + 1 - rows.front().utcMs;
    for (bool cold : {false, true}) {
        for (const TSpan &span : spans) {
            // Panned across the week: 101 places from its start to its end.
            const auto columnsAt = [&](int run) {
                const std::int64_t from = rows.front().utcMs + (weekMs - span.ms) * run / 100;
                const std::vector<TPlotColumn> columns =
                    PlotColumns(rows, pyramid, from, from + span.ms, PlotWidth);
                checksum += columns[PlotWidth / 2].summary.channels[0].maximum;
            };
            char what[80];
            std::snprintf(what, sizeof what, "PlotColumns, 1600 columns, a%s%s (us)", span.name,
                          cold ? ", caches cold" : "");
            Print(what, Measure(101, columnsAt, cold ? FillCaches : std::function<void()>()), "us",
                  1000);
        }
    }
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}
