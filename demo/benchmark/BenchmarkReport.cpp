/*
 * Turns the measured frames of a run into per-scene summaries and renders them as fixed-width text
 * tables and as JSON. summarise groups frames by scene index and computes the median,
 * 95th-percentile, worst and mean frame times. It divides the medians by the reference frames'
 * medians and averages the per-frame CPU, allocation and GPU step figures. table and json each
 * call summarise and then format the same fields; json also lists every raw frame. Local helpers
 * handle number formatting, JSON string escaping and column padding.
 */
#include "benchmark/BenchmarkReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvo {

namespace {

std::string format(const char* pattern, double value)
{
    // pattern must take exactly one double; snprintf cuts off any result longer than 63
    // characters.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A JSON number; JSON has no infinities or NaN.
std::string number(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    // Trim trailing zeros, keeping one digit after the point.
    std::string s = text;
    size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // For example, 3.5000 keeps up to its last non-zero digit and gives "3.5". With 2.0000 the
        // last non-zero character is the point, so max picks dot + 1 and gives "2.0"; 0.1250 gives
        // "0.125".
        size_t last = s.find_last_not_of('0');
        s.erase(std::max(last, dot + 1) + 1);
    }
    return s;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // Iterating as unsigned char keeps bytes of 0x80 and above out of the control-character
    // branch, so UTF-8 text passes through unescaped.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", c);
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string padded(const std::string& text, size_t width, bool right)
{
    // Text already at or past the width is returned whole, never cut, so a long cell pushes the
    // rest of its row to the right.
    if (text.size() >= width)
        return text;
    std::string pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

// A multiple of 0 means the reference was not measured, and it is shown as a dash.
std::string multiple(double times) { return times > 0.0 ? format("%.1fx", times) : "-"; }

} // namespace

double median(std::vector<double> values)
{
    // values is a copy, so sorting leaves the caller's vector as it was. {4, 1, 3, 2} sorts to 1,
    // 2, 3, 4 and gives (2 + 3) / 2 = 2.5; {5, 1, 3} gives 3.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // With 20 values and p = 95, rank = ceil(19.0) = 19, so index 18; with 10 values, ceil(9.5) =
    // 10 picks the largest. The clamp sends p near 0 to the smallest value and p over 100 to the
    // largest.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

std::vector<BenchmarkSceneSummary> BenchmarkReport::summarise() const
{
    std::vector<BenchmarkSceneSummary> out;
    // Each scene scans every frame; frames whose scene is -1 or past the end of scenes match none
    // and are left out of every summary.
    for (int s = 0; s < static_cast<int>(scenes.size()); ++s) {
        BenchmarkSceneSummary summary;
        summary.scene = scenes[static_cast<size_t>(s)];
        std::vector<double> times, cpuTimes;
        for (const BenchmarkFrame& f : frames) {
            if (f.scene != s)
                continue;
            times.push_back(f.frameMs);
            cpuTimes.push_back(f.cpuMs);
            summary.updateMs += f.updateMs;
            summary.streamingMs += f.streamingMs;
            summary.allocations += static_cast<double>(f.allocations);
            // Step arrays are indexed 1..kFrameStepCount; element 0 is never filled or read here.
            for (int k = 1; k <= kFrameStepCount; ++k)
                summary.stepMs[k] += f.stepMs[k];
        }
        // Scenes without frames get no summary, so a summary's position in out need not equal its
        // scene's index.
        if (times.empty())
            continue;
        const double n = static_cast<double>(times.size());
        summary.frames = static_cast<int>(times.size());
        summary.medianMs = median(times);
        summary.medianCpuMs = median(cpuTimes);
        summary.p95Ms = percentile(times, 95.0);
        summary.worstMs = *std::max_element(times.begin(), times.end());
        for (double t : times)
            summary.meanMs += t / n;
        // A reference of 0 (not measured) gives a multiple of 0, which multiple() prints as a
        // dash; a median of 8 ms over a 0.5 ms clear and swap gives 16.0x.
        summary.timesClearSwap = clearSwapMs > 0.0 ? summary.medianMs / clearSwapMs : 0.0;
        summary.timesGBufferPass = gBufferPassMs > 0.0 ? summary.medianMs / gBufferPassMs : 0.0;
        summary.cpuTimesGBufferPass = gBufferPassCpuMs > 0.0 ? summary.medianCpuMs / gBufferPassCpuMs : 0.0;
        // The sums gathered in the loop become per-frame means only here, once n is known.
        summary.updateMs /= n;
        summary.streamingMs /= n;
        summary.allocations /= n;
        for (int k = 1; k <= kFrameStepCount; ++k)
            summary.stepMs[k] /= n;
        out.push_back(summary);
    }
    return out;
}

std::string BenchmarkReport::table() const
{
    const std::vector<BenchmarkSceneSummary> summaries = summarise();
    std::string t;
    char line[512];
    std::snprintf(line, sizeof line, "orvo benchmark: %dx%d, beats %g to %g, %g frames per second of music, %s\n",
                  width, height, static_cast<double>(fromBeat), static_cast<double>(toBeat), fps,
                  offscreen ? "offscreen" : "in the window");
    t += line;
    // These are appended as strings, not through the fixed line buffer, so long renderer or
    // machine text is never cut.
    t += "renderer: " + renderer + "\n";
    t += "machine:  " + machine + "\n";
    t += "load average (1, 5, 15 min) before and after: " + loadAverage + "\n";
    std::snprintf(line, sizeof line, "reference frames: clear and swap %.2f ms, G-buffer pass %.2f ms (processor %.2f ms)",
                  clearSwapMs, gBufferPassMs, gBufferPassCpuMs);
    t += line;
    if (referenceFrames > 0) {
        std::snprintf(line, sizeof line, " (medians of %d frames each", referenceFrames);
        t += line;
        // The per-batch range is printed only with two or more batches, where it can show how far
        // the reference drifted.
        if (gBufferPassBatchMs.size() > 1) {
            const auto [low, high] = std::minmax_element(gBufferPassBatchMs.begin(), gBufferPassBatchMs.end());
            std::snprintf(line, sizeof line, " in %zu batches; G-buffer pass per batch %.2f to %.2f ms",
                          gBufferPassBatchMs.size(), *low, *high);
            t += line;
        }
        t += ")";
    }
    t += "\n\n";

    // The name column is at least as wide as the header word "scene".
    size_t nameWidth = 5;
    for (const auto& s : summaries)
        nameWidth = std::max(nameWidth, s.scene.name.size());
    t += padded("scene", nameWidth, false) +
         "  frames  median ms  p95 ms  worst ms  x clear  x gbuf  update ms  stream ms  allocs  cpu ms  x gbuf cpu\n";
    for (const auto& s : summaries) {
        // Each cell's width equals its header label's length including the two leading spaces (8
        // for "  frames", 11 for "  median ms"), so the right-aligned figures end under their
        // labels. Allocations show a dash when they were not counted.
        t += padded(s.scene.name, nameWidth, false) + padded(std::to_string(s.frames), 8, true) +
             padded(format("%.2f", s.medianMs), 11, true) + padded(format("%.2f", s.p95Ms), 8, true) +
             padded(format("%.2f", s.worstMs), 10, true) + padded(multiple(s.timesClearSwap), 9, true) +
             padded(multiple(s.timesGBufferPass), 8, true) + padded(format("%.3f", s.updateMs), 11, true) +
             padded(format("%.3f", s.streamingMs), 11, true) +
             padded(allocationsCounted ? format("%.1f", s.allocations) : "-", 8, true) +
             padded(format("%.2f", s.medianCpuMs), 8, true) + padded(multiple(s.cpuTimesGBufferPass), 12, true) +
             "\n";
    }

    t += "\nGPU ms per step (mean per frame)";
    // Without timer queries, the step table is replaced by this one note and the text ends here.
    if (!gpuTimed) {
        t += ": not measured, the driver has no timer queries\n";
        return t;
    }
    t += "\n";
    // The GPU table is transposed, with one row per step and one column per scene. Each column is
    // at least 9 wide and two wider than the longest scene name.
    const size_t stepWidth = 15, column = std::max<size_t>(9, nameWidth + 2);
    // cell is generic, so each row passes its own lambda that gives the text of one summary's
    // cell.
    auto row = [&](const std::string& label, auto cell) {
        std::string r = padded(label, stepWidth, false);
        for (const auto& s : summaries)
            r += padded(cell(s), column, true);
        return r + "\n";
    };
    t += row("step", [](const BenchmarkSceneSummary& s) { return s.scene.name; });
    for (int k = 1; k <= kFrameStepCount; ++k)
        t += row(kFrameStepNames[k], [k](const BenchmarkSceneSummary& s) { return format("%.2f", s.stepMs[k]); });
    // The sum adds up each step's per-frame mean, giving the mean GPU time of all timed steps per
    // frame.
    t += row("sum", [](const BenchmarkSceneSummary& s) {
        double sum = 0.0;
        for (int k = 1; k <= kFrameStepCount; ++k)
            sum += s.stepMs[k];
        return format("%.2f", sum);
    });
    return t;
}

std::string BenchmarkReport::json() const
{
    std::string j = "{\n";
    j += "  \"size\": {\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) + "},\n";
    j += "  \"fps\": " + number(fps) + ",\n";
    j += "  \"from\": " + number(fromBeat) + ",\n  \"to\": " + number(toBeat) + ",\n";
    j += "  \"renderer\": " + quoted(renderer) + ",\n";
    j += "  \"machine\": " + quoted(machine) + ",\n";
    j += "  \"load_average\": " + quoted(loadAverage) + ",\n";
    j += std::string("  \"offscreen\": ") + (offscreen ? "true" : "false") + ",\n";
    j += std::string("  \"gpu_timed\": ") + (gpuTimed ? "true" : "false") + ",\n";
    j += std::string("  \"allocations_counted\": ") + (allocationsCounted ? "true" : "false") + ",\n";
    j += "  \"steps\": [";
    // Step names are listed once, in order; each step_ms array below is read by position against
    // this list.
    for (int k = 1; k <= kFrameStepCount; ++k)
        j += std::string(k > 1 ? ", " : "") + quoted(kFrameStepNames[k]);
    j += "],\n";
    j += "  \"references\": {\"clear_swap_ms\": " + number(clearSwapMs) +
         ", \"gbuffer_pass_ms\": " + number(gBufferPassMs) + "},\n";
    j += "  \"gbuffer_pass_cpu_ms\": " + number(gBufferPassCpuMs) + ",\n";
    j += "  \"reference_frames\": " + std::to_string(referenceFrames) + ",\n";
    j += "  \"gbuffer_pass_batches_ms\": [";
    for (size_t i = 0; i < gBufferPassBatchMs.size(); ++i)
        j += std::string(i > 0 ? ", " : "") + number(gBufferPassBatchMs[i]);
    j += "],\n";

    auto steps = [&](const double* ms) {
        std::string s = "[";
        for (int k = 1; k <= kFrameStepCount; ++k)
            s += std::string(k > 1 ? ", " : "") + (gpuTimed ? number(ms[k]) : "null");
        return s + "]";
    };
    // Allocations are likewise null when they were not counted.
    auto allocations = [&](double a) { return allocationsCounted ? number(a) : std::string("null"); };

    j += "  \"scenes\": [\n";
    // summarise runs again here; table and json do not share their summaries.
    const std::vector<BenchmarkSceneSummary> summaries = summarise();
    for (size_t i = 0; i < summaries.size(); ++i) {
        const BenchmarkSceneSummary& s = summaries[i];
        // Only the last element has no trailing comma, as JSON requires.
        j += "    {\"name\": " + quoted(s.scene.name) + ", \"start\": " + number(s.scene.start) +
             ", \"end\": " + number(s.scene.end) + ", \"frames\": " + std::to_string(s.frames) +
             ", \"median_ms\": " + number(s.medianMs) + ", \"median_cpu_ms\": " + number(s.medianCpuMs) +
             ", \"p95_ms\": " + number(s.p95Ms) +
             ", \"worst_ms\": " + number(s.worstMs) + ", \"mean_ms\": " + number(s.meanMs) + ", \"times_clear_swap\": " + number(s.timesClearSwap) +
             ", \"times_gbuffer_pass\": " + number(s.timesGBufferPass) +
             ", \"cpu_times_gbuffer_pass\": " + number(s.cpuTimesGBufferPass) + ", \"update_ms\": " + number(s.updateMs) +
             ", \"streaming_ms\": " + number(s.streamingMs) + ", \"allocations\": " + allocations(s.allocations) +
             ", \"step_ms\": " + steps(s.stepMs) + "}" + (i + 1 < summaries.size() ? "," : "") + "\n";
    }
    j += "  ],\n";

    j += "  \"frames\": [\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const BenchmarkFrame& f = frames[i];
        // A frame outside every scene (index -1), or with an index past the end of scenes, gets
        // null for its scene name.
        const std::string scene =
            f.scene >= 0 && f.scene < static_cast<int>(scenes.size()) ? quoted(scenes[static_cast<size_t>(f.scene)].name)
                                                                      : "null";
        j += "    {\"beat\": " + number(f.beat) + ", \"scene\": " + scene + ", \"frame_ms\": " + number(f.frameMs) +
             ", \"cpu_ms\": " + number(f.cpuMs) +
             ", \"update_ms\": " + number(f.updateMs) + ", \"streaming_ms\": " + number(f.streamingMs) +
             ", \"allocations\": " + allocations(static_cast<double>(f.allocations)) +
             ", \"step_ms\": " + steps(f.stepMs) + "}" + (i + 1 < frames.size() ? "," : "") + "\n";
    }
    j += "  ]\n}\n";
    return j;
}

} // namespace orvo
