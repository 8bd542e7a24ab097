// Loaded into the real program (LD_PRELOAD) by the tests that check how it ends: the program's
// own call to shut the database engine down passes through here and is reported on standard
// error once done, so that a test can tell that no way out of the program skips it. The client
// library calls it too while the process ends, when it is too late (the engine's threads may
// then run on under a library being unloaded): only calls from the program's file count.

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>

namespace {

struct Search {
    std::uintptr_t address;
    bool inProgram = false;
};

// Whether `caller` lies in the program's own file (the first object loaded, without a name), not
// in a library.
bool FromProgram(const void *caller)
{
    Search search{reinterpret_cast<std::uintptr_t>(caller)};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &found = *static_cast<Search *>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (found.address >= start && found.address < start + segment.p_memsz) {
                    found.inProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.inProgram;
}

} // namespace

extern "C" int fb_shutdown(unsigned int timeout, const int reason)
{
    using Shutdown = int (*)(unsigned int, const int);
    static const auto client = reinterpret_cast<Shutdown>(dlsym(RTLD_NEXT, "fb_shutdown"));
    const bool fromProgram = FromProgram(__builtin_return_address(0));
    const int result = client != nullptr ? client(timeout, reason) : -1;
    if (fromProgram) {
        std::fputs("V2K-ENGINE-SHUT-DOWN\n", stderr);
        std::fflush(stderr);
    }
    return result;
}
