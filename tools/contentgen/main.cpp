// contentgen: writes Orvo's content tree (textures, models, scenes, music)
// from source, deterministically.
//
//   contentgen --out DIR [--only MODULE]...
//   contentgen --list

#include "common/Context.h"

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
    };
    return list;
}

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: contentgen --out DIR [--only MODULE]...\n"
                 "       contentgen --list\n"
                 "Writes Orvo's content tree into DIR.\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only.push_back(argv[++i]);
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
