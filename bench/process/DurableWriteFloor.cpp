// The least a program can do for `Veltrane --skip-macosversion VERSION`: lock the runtime plist,
// read it, parse it with libplist, set the key, write a temporary, sync it, rename it over the
// file, sync the folder and print the line. durable_write_floor RUNTIME_PLIST VERSION; the peer
// in scripts/bench-process, with none of the command's guards, user look-ups or log.
#include <fcntl.h>
#include <iostream>
#include <plist/plist.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: durable_write_floor RUNTIME_PLIST VERSION\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string version = argv[2];
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);

    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int lock =
        ::openat(directory, (name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (directory < 0 || lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        std::cerr << "durable_write_floor: cannot lock " << path << '\n';
        return 1;
    }

    std::string data;
    if (const int file = ::openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        char buffer[65536];
        for (ssize_t count; (count = ::read(file, buffer, sizeof buffer)) > 0;) {
            data.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(file);
    }
    plist_t state = nullptr;
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &state);
    if (state == nullptr || plist_get_node_type(state) != PLIST_DICT) {
        plist_free(state);
        state = plist_new_dict();
    }
    plist_dict_set_item(state, "skipmacOSVersion", plist_new_string(version.c_str()));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(state, &xml, &length);

    const std::string temporary = "." + name + ".tmp";
    const int out =
        ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = out >= 0 && ::write(out, xml, length) == static_cast<ssize_t>(length) &&
                         ::fsync(out) == 0 && ::close(out) == 0 &&
                         ::renameat(directory, temporary.c_str(), directory, name.c_str()) == 0 &&
                         ::fsync(directory) == 0;
    plist_to_xml_free(xml);
    plist_free(state);
    if (!written) {
        std::cerr << "durable_write_floor: cannot write " << path << '\n';
        return 1;
    }
    std::cout << "✅ skipmacOSVersion set to '" << version << "' for user 'alice'.\n";
}
