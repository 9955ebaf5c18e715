/*
 * Checks three parts of the loader layer: choosing a loader by the text after a name's last dot, a
 * per-kind registry of named, reference-counted resources, and the shader loader's #include
 * expansion. The shader tests use a temporary directory that the fixture creates before each test,
 * sets as the include directory and removes afterwards. An include name therefore resolves to that
 * directory plus the name. One test replaces the file reader with an in-memory map to show that
 * this joined path is what gets read.
 */
#include "loaders/Loader.h"
#include "loaders/ResourceRegistry.h"
#include "loaders/ShaderLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

using namespace corvane;

TEST(Loader, AcceptsByTheTextAfterTheLastDot)
{
    // Extensions are a colon-separated list matched exactly, case included, so png and PNG are
    // both accepted here while Png is not.
    Loader png("png:PNG");
    Loader jpeg("jpg:jpeg:jif:jfif");
    struct Case {
        const Loader* loader;
        const char* name;
        bool accepted;
    } cases[] = {
        {&png, "white.png", true},   {&png, "WHITE.PNG", true},  {&png, "white.Png", false},
        {&png, ".png", true},        {&png, "png", false},       {&png, "archive.png.jpg", false},
        {&jpeg, "archive.png.jpg", true}, {&jpeg, "photo.jfif", true}, {&jpeg, "photo.jf", false},
        {&jpeg, "photo.", false},    {&png, "", false},          {&jpeg, "photo.jpgx", false},
    };
    // Only the text after the last dot counts, so archive.png.jpg is a jpg. A name with no dot, an
    // empty name or an empty extension fails. An empty stem such as .png passes.
    for (const Case& c : cases)
        EXPECT_EQ(c.loader->accepts(c.name), c.accepted) << c.name << " by " << c.loader->extensions();
}

namespace {
struct Named : Object {
    explicit Named(int v) : value(v) {}
    int value;
};
} // namespace

TEST(ResourceRegistry, FirstRegistrationWinsAndAbsentNamesStayAbsent)
{
    // instance creates a kind's registry on first use, and each kind keeps its own names, as the
    // Meshes lookup below shows.
    ResourceRegistry& textures = ResourceRegistry::instance(Registry::Textures);
    Ref<Named> first(new Named(1)), second(new Named(2));
    EXPECT_TRUE(textures.add("white.png", first));
    // A duplicate name is refused instead of replacing the first entry, so second's only reference
    // is the local one.
    EXPECT_FALSE(textures.add("white.png", second));
    EXPECT_EQ(second->refCount(), 1); // not stored
    EXPECT_EQ(textures.findAs<Named>("white.png")->value, 1);
    EXPECT_EQ(first->refCount(), 2);

    EXPECT_FALSE(textures.find("black.png"));
    EXPECT_FALSE(textures.find("White.png")); // exact, case-sensitive
    EXPECT_EQ(textures.size(), 1u);           // lookups insert nothing
    // This lookup itself creates the Meshes registry, which is why it is destroyed at the end.
    EXPECT_FALSE(ResourceRegistry::instance(Registry::Meshes).find("white.png"));

    ResourceRegistry::destroyInstance(Registry::Textures);
    EXPECT_EQ(first->refCount(), 1); // the registry's count is dropped
    EXPECT_FALSE(ResourceRegistry::exists(Registry::Textures));
    // instance after destroyInstance builds a fresh, empty registry, so it has to be destroyed
    // again to leave nothing for later tests.
    EXPECT_EQ(ResourceRegistry::instance(Registry::Textures).size(), 0u);
    ResourceRegistry::destroyInstance(Registry::Textures);
    ResourceRegistry::destroyInstance(Registry::Meshes);
}

class ShaderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("orvo_shaders_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The trailing slash matters: include paths are this string plus the name, so mem/ and
        // a.glsl give mem/a.glsl below.
        loader.setIncludeDirectory(dir.string() + "/");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    Ref<Shader> load(const std::string& name) { return loader.loadFromFile((dir / name).string(), ShaderKind::Fragment); }

    std::filesystem::path dir;
    ShaderLoader loader;
};

TEST_F(ShaderLoaderTest, ExpandsIncludesAnywhereKeepingWhatFollows)
{
    write("common.glsl", "float two() { return 2.0; }");
    write("outer.glsl", "// outer\n#include <common.glsl>\n");
    write(" spaced.glsl", "S");
    // Each directive is replaced in place and the rest of its line is kept. A file included twice
    // is expanded twice. Includes nested in an included file, or inside a block comment, are
    // expanded too. The bracketed name is taken verbatim, leading space included.
    write("main.fs", "#version 150 compatibility\n"
                     "#include <common.glsl> // after the directive\n"
                     "#include <common.glsl>\n"
                     "/* #include <outer.glsl> */\n"
                     "#include < spaced.glsl>\n");
    Ref<Shader> s = load("main.fs");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind(), ShaderKind::Fragment);
    EXPECT_EQ(s->name(), (dir / "main.fs").string());
    EXPECT_EQ(s->source(), "#version 150 compatibility\n"
                           "float two() { return 2.0; } // after the directive\n"
                           "float two() { return 2.0; }\n"
                           "/* // outer\nfloat two() { return 2.0; }\n */\n"
                           "S\n");
}

TEST_F(ShaderLoaderTest, ReadsIncludesThroughAnotherReader)
{
    // An in-memory file set in place of the include directory.
    std::map<std::string, std::string> files = {{"mem/a.glsl", "A#include <b.glsl>"}, {"mem/b.glsl", "B"}};
    std::vector<std::string> asked;
    loader.setIncludeDirectory("mem/");
    // The reader gets the full path, and its result stands for the file's contents. An empty
    // result counts as a failure, and the error names that full path, as the c.glsl case shows.
    loader.setIncludeReader([&](const std::string& path) {
        asked.push_back(path);
        auto found = files.find(path);
        return found == files.end() ? std::string() : found->second;
    });
    // a.glsl's directive starts mid-line after A, and the semicolon after the outer '>' stays in
    // place, giving AB;.
    Ref<Shader> s = loader.loadFromText("#include <a.glsl>;", "main.fs", ShaderKind::Fragment);
    ASSERT_TRUE(s) << loader.lastError();
    EXPECT_EQ(s->source(), "AB;");
    EXPECT_EQ(asked, (std::vector<std::string>{"mem/a.glsl", "mem/b.glsl"}));
    EXPECT_FALSE(loader.loadFromText("#include <c.glsl>", "main.fs", ShaderKind::Fragment));
    EXPECT_NE(loader.lastError().find("mem/c.glsl"), std::string::npos) << loader.lastError();
}

TEST_F(ShaderLoaderTest, RefusesWhatItCannotExpand)
{
    write("empty.glsl", "");
    write("self.glsl", "x #include <self.glsl>");
    write("a.glsl", "#include <b.glsl>");
    write("b.glsl", "#include <a.glsl>");
    write("cut.glsl", "float f;\n#include <materi");
    struct Case {
        const char* main;
        const char* errorMentions;
    } cases[] = {
        {"void main() {}\n#include <empty.glsl>\n", "empty.glsl"},
        {"#include <missing.glsl>\n", "missing.glsl"},
        {"#include <never closed\n", "closing '>'"},
        {"#include <split\nname.glsl>\n", "closing '>'"},
        // A file cut inside a directive is named, not only the shader that
        // includes it, even when a '>' follows later in the shader.
        {"#include <cut.glsl>\nbool b = 1 > 0;\n", "cut.glsl has an #include without a closing '>'"},
        {"#include <self.glsl>\n", "cycle"},
        {"#include <a.glsl>\n", "cycle"},
        {"#include <../escape.glsl>\n", "refused"},
        {"#include </etc/passwd>\n", "refused"},
        {"#include <>\n", "refused"},
    };
    for (const Case& c : cases) {
        write("main.fs", c.main);
        // Each refusal must name the top shader as well as the cause. The causes are: an empty or
        // missing include, an unclosed or line-split directive, a cycle of one or two files, and a
        // name that is empty, absolute or climbs out with .. .
        EXPECT_FALSE(load("main.fs")) << c.main;
        EXPECT_NE(loader.lastError().find("main.fs"), std::string::npos) << loader.lastError();
        EXPECT_NE(loader.lastError().find(c.errorMentions), std::string::npos) << loader.lastError();
    }
    EXPECT_FALSE(load("absent.fs"));
    write("blank.fs", "");
    EXPECT_FALSE(load("blank.fs"));
    // Shaders load only from files or text, never from a memory block.
    EXPECT_FALSE(loader.loadFromMemory("x", 1, ShaderKind::Vertex));
    EXPECT_TRUE(loader.accepts("x.gs"));
    EXPECT_FALSE(loader.accepts("x.glslx"));
}
