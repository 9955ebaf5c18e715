#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace orvo {

// Times the steps of loading (the wait for the loading tune is not one of
// them) and prints them once on one line, so that a slow step shows:
//     orvo: loaded in 3.42 s (targets and programs 0.61 s, textures 1.20 s, ...)
class LoadTimer {
public:
    using Clock = std::chrono::steady_clock;
    struct Step {
        size_t index;
        Clock::time_point start;
    };

    Step begin(const char* what)
    {
        steps_.push_back({what, 0.0});
        return {steps_.size() - 1, Clock::now()};
    }
    void end(const Step& step)
    {
        steps_[step.index].seconds = std::chrono::duration<double>(Clock::now() - step.start).count();
    }
    double total() const
    {
        double sum = 0.0;
        for (const Entry& e : steps_)
            sum += e.seconds;
        return sum;
    }
    std::string summary() const
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "loaded in %.2f s (", total());
        std::string out = buffer;
        for (size_t i = 0; i < steps_.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, "%s%s %.2f s", i ? ", " : "", steps_[i].what, steps_[i].seconds);
            out += buffer;
        }
        return out + ")";
    }
    void print() const { std::printf("orvo: %s\n", summary().c_str()); }

private:
    struct Entry {
        const char* what;
        double seconds;
    };
    std::vector<Entry> steps_;
};

} // namespace orvo
