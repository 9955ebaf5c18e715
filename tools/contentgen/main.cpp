// contentgen: writes Orvo's content tree (textures, models, scenes, music)
// from source, deterministically.
//
//   contentgen --out DIR [--only MODULE]...
//   contentgen --list
//   contentgen --contact-sheet FILE
//   contentgen --model-sheet FILE [--model NAME] [--content DIR]
//   contentgen --loudness FILE

#include "common/Context.h"
#ifdef CONTENTGEN_HAS_TEXTURES
#include "textures/Textures.h"
#endif
#ifdef CONTENTGEN_HAS_MUSIC
#include "music/Arc.h"
#include "music/Music.h"
#endif
#ifdef CONTENTGEN_HAS_MODELS
#include "models/Models.h"
#endif
#ifdef CONTENTGEN_HAS_SCENES
#include "scenes/Scenes.h"
#endif
#include "sheet/ModelSheet.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// name is matched against --only and printed by --list; a non-zero return from run stops the whole
// generation.
struct Module {
    const char* name;
    int (*run)(const contentgen::Context&);
};

// Generator modules in the order they run. Each module's directory provides
// its entry point; CMake defines CONTENTGEN_HAS_<MODULE> for every module it
// builds.
const std::vector<Module>& modules()
{
    // The list is built once on the first call. Its order is the order in which modules run, and
    // with no module built it is empty and --list prints nothing.
    static const std::vector<Module> list = {
#ifdef CONTENTGEN_HAS_TEXTURES
        {"textures", contentgen::textures::run},
#endif
#ifdef CONTENTGEN_HAS_MUSIC
        {"music", &contentgen::music::run},
#endif
#ifdef CONTENTGEN_HAS_MODELS
        {"models", &contentgen::models::run},
#endif
#ifdef CONTENTGEN_HAS_SCENES
        {"scenes", &contentgen::scenes::run},
#endif
    };
    return list;
}

// Help output goes to stdout with exit code 0, while a usage error prints to stderr and exits with
// 2.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: contentgen --out DIR [--only MODULE]...\n"
                 "       contentgen --list\n"
                 "       contentgen --contact-sheet FILE\n"
                 "       contentgen --model-sheet FILE [--model NAME] [--content DIR]\n"
                 "       contentgen --loudness FILE\n"
                 "Writes Orvo's content tree into DIR, every texture on one labelled\n"
                 "PNG for review, or every bin of every model (or of the model NAME)\n"
                 "drawn from three angles with its texture from DIR/textures/ (DIR:\n"
                 "the content directory beside contentgen unless given; the model\n"
                 "sheet needs a display: run it under xvfb-run -a when there is none).\n"
                 "--loudness renders the soundtrack and writes its short-term loudness\n"
                 "and the limiter's gain reduction per quarter beat to FILE (a table\n"
                 "for scripts/loudness), printing the median loudness of every scene.\n");
}

#ifdef CONTENTGEN_HAS_MODELS
// Whether NAME picks the catalogue file: its full name, or without
// ".rmsh" or "-1.rmsh" ("echair" for "echair-1.rmsh").
bool namesModel(const std::string& name, const std::string& file)
{
    // "echair-1.rmsh" gives stem "echair-1" and base "echair". When ".rmsh" or '-' is absent,
    // rfind yields npos and substr keeps the whole string.
    std::string stem = file.substr(0, file.rfind(".rmsh"));
    std::string base = stem.substr(0, stem.rfind('-'));
    return name == file || name == stem || name == base;
}

int writeModelSheet(const std::string& path, const std::string& only, const std::string& contentDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string content = contentDir;
    // The default is a "content" directory beside the running executable, found through
    // /proc/self/exe.
    if (content.empty())
        content = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "content").string();
    // The texture directory is checked before any model is built, so a wrong path fails without
    // that work.
    if (!fs::is_directory(fs::path(content) / "textures", ec)) {
        std::fprintf(stderr, "contentgen: no textures/ in %s (give the content tree with --content DIR)\n",
                     content.c_str());
        return 1;
    }
    std::vector<contentgen::sheet::SheetModel> models;
    for (const contentgen::models::ModelEntry& entry : contentgen::models::catalogue())
        if (only.empty() || namesModel(only, entry.file))
            models.push_back({entry.file, entry.build()});
    if (models.empty()) {
        std::fprintf(stderr, "contentgen: no model '%s'; the catalogue has:", only.c_str());
        for (const contentgen::models::ModelEntry& entry : contentgen::models::catalogue())
            std::fprintf(stderr, " %s", entry.file);
        std::fprintf(stderr, "\n");
        // An unknown name exits with 2 like other usage errors; runtime failures exit with 1.
        return 2;
    }
    // gl lives until the function returns, so it spans both renderModelSheet and write.
    contentgen::sheet::HiddenContext gl;
    if (!gl.ok()) {
        std::fprintf(stderr, "contentgen: %s\n", gl.error().c_str());
        return 1;
    }
    contentgen::sheet::ModelSheetOptions options;
    // The trailing slash is needed because texture paths are formed by appending file names to
    // this string.
    options.textureDirectory = (fs::path(content) / "textures").string() + "/";
    std::string error;
    std::unique_ptr<contentgen::sheet::TileSheet> sheet = contentgen::sheet::renderModelSheet(models, options, &error);
    if (!sheet || !sheet->write(path, &error)) {
        std::fprintf(stderr, "contentgen: model sheet: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string contactSheet;
    std::string modelSheet, modelName, contentDir;
    std::string loudness;
    std::vector<std::string> only;
    // A value option with no following argument falls through to the usage error. Repeating an
    // option keeps the last value, except --only, which accumulates.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only.push_back(argv[++i]);
        } else if (a == "--contact-sheet" && i + 1 < argc) {
            contactSheet = argv[++i];
        } else if (a == "--model-sheet" && i + 1 < argc) {
            modelSheet = argv[++i];
        } else if (a == "--model" && i + 1 < argc) {
            modelName = argv[++i];
        } else if (a == "--loudness" && i + 1 < argc) {
            loudness = argv[++i];
        } else if (a == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (a == "--list") {
            for (const Module& m : modules())
                std::printf("%s\n", m.name);
            return 0;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if ((!modelName.empty() || !contentDir.empty()) && modelSheet.empty()) {
        std::fprintf(stderr, "contentgen: --model and --content belong to --model-sheet\n");
        return 2;
    }
    // Actions run in a fixed order: loudness report, model sheet, contact sheet, then generation.
    // Each returns early when nothing later was asked for, so "--loudness F --out D" writes the
    // report and then generates.
    if (!loudness.empty()) {
#ifdef CONTENTGEN_HAS_MUSIC
        int rc = contentgen::music::writeArcReport(loudness);
        // A failed report ends the run with its code even if other actions were requested.
        if (rc != 0 || (out.empty() && contactSheet.empty() && modelSheet.empty()))
            return rc;
#else
        std::fprintf(stderr, "contentgen: built without the music module\n");
        return 2;
#endif
    }
    if (!modelSheet.empty()) {
#ifdef CONTENTGEN_HAS_MODELS
        contentgen::Stopwatch watch;
        int rc = writeModelSheet(modelSheet, modelName, contentDir);
        if (rc != 0)
            return rc;
        std::printf("contentgen: model sheet done in %.1f s\n", watch.seconds());
        // Execution continues only when --out or --contact-sheet was also given.
        if (out.empty() && contactSheet.empty())
            return 0;
#else
        std::fprintf(stderr, "contentgen: built without the models module\n");
        return 2;
#endif
    }
    if (!contactSheet.empty()) {
#ifdef CONTENTGEN_HAS_TEXTURES
        contentgen::Stopwatch watch;
        if (!contentgen::textures::writeContactSheet(contactSheet))
            return 1;
        std::printf("contentgen: contact sheet done in %.1f s\n", watch.seconds());
        if (out.empty())
            return 0;
#else
        std::fprintf(stderr, "contentgen: built without the textures module\n");
        return 2;
#endif
    }
    // With no earlier action finishing the run, generation needs --out, so a bare invocation
    // prints the usage.
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    // Every --only name is checked before any module runs, so a misspelt name leaves no partial
    // output.
    for (const std::string& name : only) {
        bool known = false;
        for (const Module& m : modules())
            known = known || name == m.name;
        if (!known) {
            std::fprintf(stderr, "contentgen: unknown module '%s'\n", name.c_str());
            return 2;
        }
    }

    // One Context built from the output directory is shared by every module in turn.
    contentgen::Context ctx(out);
    for (const Module& m : modules()) {
        // An empty --only list selects every module, and a name given twice still runs its module
        // once.
        bool wanted = only.empty();
        for (const std::string& name : only)
            wanted = wanted || name == m.name;
        if (!wanted)
            continue;
        contentgen::Stopwatch watch;
        int rc = m.run(ctx);
        // The first failing module stops the loop, and its return code becomes the exit code;
        // later modules do not run.
        if (rc != 0) {
            std::fprintf(stderr, "contentgen: module %s failed\n", m.name);
            return rc;
        }
        std::printf("contentgen: %s done in %.1f s\n", m.name, watch.seconds());
    }
    return 0;
}
