/*
 * Estimates how many output components per vertex a geometry shader writes, from its GLSL text,
 * and caps a requested vertex count so it fits GL limits. The text is first split into tokens,
 * with comments and preprocessor lines dropped. geometryOutputComponents then walks the tokens at
 * brace and parenthesis depth zero, looking for out or varying declarations. It sums each
 * declaration through typeComponents and declarators, then adds fixed counts for the built-in
 * outputs the text names. Array lengths that are not plain numbers count as 32, and unindexed
 * gl_TexCoord or gl_ClipDistance counts as 8, so the estimate leans high.
 */
#include "gpu/GeometryOutputs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane {

namespace {

// One token of shader text: identifier is set when it starts with a letter or underscore, number
// when it starts with a digit, and neither is set for punctuation.
struct Token {
    std::string text;
    bool identifier = false;
    bool number = false;
};

// The text without comments, as identifiers, numbers and single characters.
std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // The newline that ends a line comment is left for the whitespace step; a line comment
        // with no newline after it ends the scan.
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            i = s.find('\n', i);
            if (i == std::string_view::npos)
                break;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        if (c == '#') { // preprocessor lines carry no declarations
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '_';
        const bool digit = std::isdigit(static_cast<unsigned char>(c));
        // A number keeps dots and letters, so "1.5" or "2u" stays one token; an identifier stops
        // at a dot, so "a.b" gives three tokens.
        if (letter || digit) {
            size_t j = i;
            while (j < s.size()
                   && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'
                       || (digit && s[j] == '.')))
                ++j;
            tokens.push_back({std::string(s.substr(i, j - i)), letter, digit});
            i = j;
            continue;
        }
        tokens.push_back({std::string(1, c), false, false});
        ++i;
    }
    return tokens;
}

// Components of a GLSL type; 0 for what is not a type (a block name).
int32_t typeComponents(const std::string& type)
{
    struct Entry {
        const char* name;
        int32_t components;
    };
    // Matrices count every element (mat3 is 9, mat2x4 is 8), and double counts as 2.
    static const Entry table[] = {
        {"float", 1},  {"int", 1},     {"uint", 1},    {"bool", 1},    {"double", 2},
        {"vec2", 2},   {"vec3", 3},    {"vec4", 4},    {"ivec2", 2},   {"ivec3", 3},
        {"ivec4", 4},  {"uvec2", 2},   {"uvec3", 3},   {"uvec4", 4},   {"bvec2", 2},
        {"bvec3", 3},  {"bvec4", 4},   {"mat2", 4},    {"mat3", 9},    {"mat4", 16},
        {"mat2x2", 4}, {"mat2x3", 6},  {"mat2x4", 8},  {"mat3x2", 6},  {"mat3x3", 9},
        {"mat3x4", 12}, {"mat4x2", 8}, {"mat4x3", 12}, {"mat4x4", 16},
    };
    for (const Entry& e : table)
        if (type == e.name)
            return e.components;
    // Any other word, a block name included, gives 0, and callers take that to mean "not a type".
    return 0;
}

bool isQualifier(const std::string& word)
{
    static const char* const words[] = {"flat",     "smooth",  "noperspective", "centroid",
                                        "invariant", "precise", "highp",         "mediump",
                                        "lowp",      "sample",  "patch"};
    for (const char* w : words)
        if (word == w)
            return true;
    return false;
}

// Sums "type name[, name[N]]...;" declarators starting at tokens[i] (the
// type); returns the components and leaves i after the ';'. An array whose
// length is not a number counts as 32 elements.
int32_t declarators(const std::vector<Token>& t, size_t& i)
{
    int32_t total = 0;
    // Worked example: "out vec4[2] a, b[3];" gives per 4 and arrayOfType 2, so a adds 4×2 and b
    // adds 4×2×3, for 32 in all.
    const int32_t per = typeComponents(t[i].text);
    ++i;
    int32_t arrayOfType = 1;
    if (i < t.size() && t[i].text == "[") { // "vec4[2] name"
        arrayOfType = i + 1 < t.size() && t[i + 1].number ? std::atoi(t[i + 1].text.c_str()) : 32;
        while (i < t.size() && t[i].text != "]")
            ++i;
        // Steps past the ']' so the name-scanning loop below starts at the first declarator.
        ++i;
    }
    while (i < t.size() && t[i].text != ";") {
        if (t[i].identifier) {
            int32_t count = arrayOfType;
            if (i + 1 < t.size() && t[i + 1].text == "[") {
                count *= i + 2 < t.size() && t[i + 2].number ? std::atoi(t[i + 2].text.c_str()) : 32;
                // Jumps onto the length token, then walks to ']'; the ++i at the end of the loop
                // steps past it, so the length is never read as a name.
                i += 2;
                while (i < t.size() && t[i].text != "]")
                    ++i;
            }
            total += per * count;
        }
        ++i;
    }
    // Steps past the ';'. If the text ends without one, i ends beyond the last token, and callers'
    // bounds checks then stop their loops.
    ++i;
    return total;
}

// The highest index used with a built-in array (gl_TexCoord[3] → 3); -1
// when an index is not a plain number.
int32_t highestIndex(const std::vector<Token>& t, const char* name, bool& found)
{
    // Starts at 0, so "gl_TexCoord[0]" alone gives one unit. Any single use with a non-literal or
    // missing index makes the whole answer -1, whatever other uses say.
    int32_t highest = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text != name)
            continue;
        // Set even when -1 is returned, so the caller still adds the upper-bound count.
        found = true;
        if (i + 2 < t.size() && t[i + 1].text == "[" && t[i + 2].number)
            highest = std::max(highest, std::atoi(t[i + 2].text.c_str()));
        else
            return -1;
    }
    return highest;
}

// Whole-token match, so a longer identifier that merely starts with the name does not count.
bool names(const std::vector<Token>& t, const char* name)
{
    return std::any_of(t.begin(), t.end(), [&](const Token& token) { return token.text == name; });
}

} // namespace

int32_t geometryOutputComponents(std::string_view source)
{
    const std::vector<Token> t = tokenize(source);
    // gl_Position is counted whether or not the text writes it.
    int32_t total = 4; // gl_Position

    // Global declarations only: not in a function body, not a parameter.
    int depth = 0;
    // Parentheses raise depth too, so out in a parameter list and the contents of layout(...) are
    // skipped. The closing ')' of a layout brings depth back to 0 before its out.
    for (size_t i = 0; i < t.size();) {
        const std::string& word = t[i].text;
        if (word == "{" || word == "(") {
            ++depth;
            ++i;
            continue;
        }
        if (word == "}" || word == ")") {
            --depth;
            ++i;
            continue;
        }
        if (depth != 0 || (word != "out" && word != "varying")) {
            ++i;
            continue;
        }
        // Skip qualifiers after "out"; a layout before it has been passed.
        size_t j = i + 1;
        while (j < t.size() && isQualifier(t[j].text))
            ++j;
        // A bare "layout(...) out;" sets defaults and declares nothing, so it adds no components.
        if (j >= t.size() || t[j].text == ";") { // "layout(...) out;"
            i = j + 1;
            continue;
        }
        if (typeComponents(t[j].text) > 0) {
            // declarators advances j past the ';', and the outer scan resumes there.
            total += declarators(t, j);
            i = j;
            continue;
        }
        // "out Block { members } instance;": the members' components.
        if (j + 1 < t.size() && t[j + 1].text == "{") {
            // Inside the block, qualifiers are skipped, typed members are summed, and any other
            // token is stepped over singly until the closing '}'.
            size_t k = j + 2;
            while (k < t.size() && t[k].text != "}") {
                while (k < t.size() && isQualifier(t[k].text))
                    ++k;
                if (k < t.size() && typeComponents(t[k].text) > 0)
                    total += declarators(t, k);
                else
                    ++k;
            }
            // Resumes after '}'; the instance name and ';' then pass through the outer loop as
            // ordinary tokens.
            i = k + 1;
            continue;
        }
        // Any other token after the qualifiers adds nothing, and the scan resumes just past it.
        i = j + 1;
    }

    // Built-in outputs besides gl_Position, where the text names them.
    struct BuiltIn {
        const char* name;
        int32_t components;
    };
    static const BuiltIn builtIns[] = {
        {"gl_FrontColor", 4}, {"gl_BackColor", 4}, {"gl_FrontSecondaryColor", 4},
        {"gl_BackSecondaryColor", 4}, {"gl_FogFragCoord", 1}, {"gl_PointSize", 1},
        {"gl_Layer", 1}, {"gl_ViewportIndex", 1}, {"gl_PrimitiveID", 1},
    };
    // Each built-in counts once, however often the text names it.
    for (const BuiltIn& b : builtIns)
        if (names(t, b.name))
            total += b.components;
    bool found = false;
    int32_t highest = highestIndex(t, "gl_TexCoord", found);
    if (found)
        total += 4 * (highest < 0 ? 8 : highest + 1);
    found = false;
    highest = highestIndex(t, "gl_ClipDistance", found);
    if (found)
        total += highest < 0 ? 8 : highest + 1;
    return total;
}

int32_t allowedGeometryVertices(int32_t requested, int32_t components, int32_t maxOutputVertices,
                                int32_t maxTotalComponents)
{
    // A limit of 0 or below means that limit is not applied. Example: requested 256, components 20
    // and limits 256 and 1024 give min(256, 256) and then 1024/20, so 51.
    int32_t allowed = requested;
    if (maxOutputVertices > 0)
        allowed = std::min(allowed, maxOutputVertices);
    if (maxTotalComponents > 0 && components > 0)
        allowed = std::min(allowed, maxTotalComponents / components);
    // Never below 1, even when one vertex's components exceed the total limit.
    return std::max(allowed, 1);
}

} // namespace corvane
