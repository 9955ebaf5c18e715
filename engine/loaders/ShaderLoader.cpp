/*
 * Expands "#include <name>" directives in GLSL text by replacing the first remaining directive
 * with the named file's text, which may itself hold directives expanded in later rounds. Every
 * text is checked for an unclosed directive before it enters, and names must be relative and free
 * of "..". The expansion count and the text size bound the loop, so a cycle ends in an error.
 * Failures go through fail(), which stores the message and prints it on standard error.
 */
#include "loaders/ShaderLoader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace corvane {

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

const std::string kDirective = "#include <";

// The position of the first "#include <" whose name does not end with '>'
// on the same line, or npos. Checked on each file before it is spliced in,
// so that a cut directive is blamed on the file it is in.
size_t findUnclosedInclude(const std::string& text)
{
    // Searching again from at + 1 moves past the current match, so each directive is checked once.
    for (size_t at = text.find(kDirective); at != std::string::npos; at = text.find(kDirective, at + 1)) {
        // A newline before any '>' means the name is cut; e.g. "#include <a.glsl" followed by a
        // line break is reported at its start.
        size_t end = text.find_first_of(">\n", at + kDirective.size());
        if (end == std::string::npos || text[end] != '>')
            return at;
    }
    return std::string::npos;
}

} // namespace

bool ShaderLoader::fail(const std::string& message)
{
    error_ = message;
    std::fprintf(stderr, "orvo: %s\n", message.c_str());
    return false;
}

Ref<Shader> ShaderLoader::loadFromFile(const std::string& path, ShaderKind kind)
{
    std::string text = readTextFile(path);
    if (text.empty()) {
        fail(path + ": missing or empty shader source");
        return nullptr;
    }
    return loadFromText(text, path, kind);
}

Ref<Shader> ShaderLoader::loadFromText(const std::string& source, const std::string& path, ShaderKind kind)
{
    error_.clear();
    if (findUnclosedInclude(source) != std::string::npos) {
        fail(path + ": an #include without a closing '>'");
        return nullptr;
    }
    std::string text = source;
    std::vector<std::string> includes;
    // Each round restarts at the first directive, so text spliced in at that spot is expanded
    // before anything after it.
    for (int expansions = 0;; ++expansions) {
        size_t at = text.find(kDirective);
        if (at == std::string::npos)
            break;
        size_t nameStart = at + kDirective.size();
        size_t close = text.find('>', nameStart); // every directive was checked closed
        std::string name = text.substr(nameStart, close - nameStart);
        // Includes stay inside the include directory.
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
            fail(path + ": refused #include <" + name + ">: names must be relative and stay in " +
                 (includeDirectory_.empty() ? std::string("the shader directory") : includeDirectory_));
            return nullptr;
        }
        // Checked before the file is read, so a file that includes itself stops after
        // kMaxExpansions rounds or once the text passes kMaxTextSize.
        if (expansions >= kMaxExpansions || text.size() > kMaxTextSize) {
            fail(path + ": #include <" + name + "> keeps including itself (an include cycle)");
            return nullptr;
        }
        std::string includePath = includeDirectory_ + name;
        std::string included = includeReader_ ? includeReader_(includePath) : readTextFile(includePath);
        if (included.empty()) {
            fail(path + ": #include <" + name + ">: " + includeDirectory_ + name + " is missing or empty");
            return nullptr;
        }
        if (findUnclosedInclude(included) != std::string::npos) {
            fail(path + ": #include <" + name + ">: " + includePath + " has an #include without a closing '>'");
            return nullptr;
        }
        // Replaces the directive from '#' through '>' inclusive with the file's text.
        text.replace(at, close + 1 - at, included);
        // Records each distinct included path once, in order of first use.
        if (std::find(includes.begin(), includes.end(), includePath) == includes.end())
            includes.push_back(includePath);
    }
    Ref<Shader> shader(new Shader(kind));
    shader->setName(path);
    shader->setSource(text);
    shader->setIncludes(std::move(includes));
    return shader;
}

} // namespace corvane
