// contentgen: writes Orvo's content tree (textures, models, scenes, music)
// from source, deterministically.
//
//   contentgen --out DIR [--only MODULE]...
//   contentgen --list
//   contentgen --contact-sheet FILE

#include "common/Context.h"
#ifdef CONTENTGEN_HAS_TEXTURES
#include "textures/Textures.h"
#endif
#ifdef CONTENTGEN_HAS_MUSIC
#include "music/Music.h"
#endif
#ifdef CONTENTGEN_HAS_MODELS
#include "models/Models.h"
#endif
#ifdef CONTENTGEN_HAS_SCENES
#include "scenes/Scenes.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Module {
    const char* name;
    int (*run)(const contentgen::Context&);
};

// Generator modules in the order they run. Each module's directory provides
// its entry point; CMake defines CONTENTGEN_HAS_<MODULE> for every module it
// builds.
const std::vector<Module>& modules()
{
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

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: contentgen --out DIR [--only MODULE]...\n"
                 "       contentgen --list\n"
                 "       contentgen --contact-sheet FILE\n"
                 "Writes Orvo's content tree into DIR, or every texture on one\n"
                 "labelled PNG for review.\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string contactSheet;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only.push_back(argv[++i]);
        } else if (a == "--contact-sheet" && i + 1 < argc) {
            contactSheet = argv[++i];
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
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    for (const std::string& name : only) {
        bool known = false;
        for (const Module& m : modules())
            known = known || name == m.name;
        if (!known) {
            std::fprintf(stderr, "contentgen: unknown module '%s'\n", name.c_str());
            return 2;
        }
    }

    contentgen::Context ctx(out);
    for (const Module& m : modules()) {
        bool wanted = only.empty();
        for (const std::string& name : only)
            wanted = wanted || name == m.name;
        if (!wanted)
            continue;
        contentgen::Stopwatch watch;
        int rc = m.run(ctx);
        if (rc != 0) {
            std::fprintf(stderr, "contentgen: module %s failed\n", m.name);
            return rc;
        }
        std::printf("contentgen: %s done in %.1f s\n", m.name, watch.seconds());
    }
    return 0;
}
