#include "support/LoadedLibrary.hpp"

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace veltrane {
namespace {

// Shared objects by their load address, unique while an object stays loaded, as these do.
using LoadAddresses = std::set<ElfW(Addr)>;

LoadAddresses loadedObjects() {
    LoadAddresses objects;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            static_cast<LoadAddresses*>(found)->insert(info->dlpi_addr);
            return 0;
        },
        &objects);
    return objects;
}

struct OpenedObjects {
    std::mutex mutex;
    LoadAddresses addresses; // guarded by mutex
};

OpenedObjects& openedObjects() {
    // Never destroyed: a detached thread may still load a library while the process exits.
    static auto* opened = new OpenedObjects;
    return *opened;
}

void remember(const LoadAddresses& before, void* handle) {
    link_map* opened = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &opened) != 0) {
        return; // its pages stay with the process, as every other library's do
    }
    LoadAddresses brought;
    for (const ElfW(Addr) address : loadedObjects()) {
        if (!before.contains(address)) {
            brought.insert(address);
        }
    }
    brought.insert(opened->l_addr);
    auto& objects = openedObjects();
    const std::scoped_lock lock(objects.mutex);
    objects.addresses.merge(brought);
}

// Whether the loader wrote into the object's read-only segments: text relocations, which no
// library of a current distribution has, make their pages the process's own.
bool hasTextRelocations(const dl_phdr_info& object) {
    for (ElfW(Half) index = 0; index < object.dlpi_phnum; ++index) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[index];
        if (segment.p_type != PT_DYNAMIC) {
            continue;
        }
        for (const auto* entry =
                 reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL ||
                (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

Expected<LoadedLibrary> LoadedLibrary::open(const char* name) {
    const auto before = loadedObjects();
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return Error{std::string("cannot load ") + name + ": " + ::dlerror()};
    }
    remember(before, handle);
    return LoadedLibrary(handle, name);
}

void* LoadedLibrary::symbol(const char* name) {
    void* found = ::dlsym(handle_, name);
    if (found == nullptr && missing_.empty()) {
        missing_ = name;
    }
    return found;
}

Expected<Done> LoadedLibrary::complete() const {
    if (!missing_.empty()) {
        return Error{name_ + " lacks " + missing_};
    }
    return Done{};
}

std::vector<LoadedLibrary::MappedRange> LoadedLibrary::readOnlyRanges() {
    struct Search {
        LoadAddresses objects;
        std::vector<MappedRange> ranges;
    } search;
    {
        auto& opened = openedObjects();
        const std::scoped_lock lock(opened.mutex);
        search.objects = opened.addresses;
    }
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<Search*>(data);
            if (!found.objects.contains(info->dlpi_addr) || hasTextRelocations(*info)) {
                return 0;
            }
            const auto page = static_cast<ElfW(Addr)>(::sysconf(_SC_PAGESIZE));
            for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[index];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) {
                    continue;
                }
                // Only the pages wholly inside the segment: a page it shares with its neighbour
                // may belong to the neighbour's writable mapping.
                const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
                const ElfW(Addr) begin = (start + page - 1) / page * page;
                const ElfW(Addr) end = (start + segment.p_filesz) / page * page;
                if (end > begin) {
                    found.ranges.push_back({reinterpret_cast<void*>(begin), end - begin});
                }
            }
            return 0;
        },
        &search);
    return search.ranges;
}

} // namespace veltrane
