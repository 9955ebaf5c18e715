#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvo::test {

// The whole of a text file; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scene file cut into its header and its items (blocks that end with an
// empty line), so that a test can take items out or empty a channel.
struct SceneText {
    std::string header;
    std::vector<std::string> items;

    explicit SceneText(const std::string& text)
    {
        size_t at = text.find("LoadObjectLayer");
        header = text.substr(0, at);
        while (at < text.size()) {
            size_t end = text.find("\n\n", at);
            end = end == std::string::npos ? text.size() : end + 2;
            items.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    std::string text() const
    {
        std::string out = header;
        for (const std::string& item : items)
            out += item;
        return out;
    }
    // Leaves the channel in place with no keys.
    void emptyChannel(size_t item, int channel)
    {
        std::string& s = items[item];
        const std::string open = "Channel " + std::to_string(channel) + "\n{ Envelope\n";
        const size_t from = s.find(open);
        const size_t to = s.find("}\n", from);
        s.replace(from, to - from, open + "  0\n");
    }
};

} // namespace orvo::test
