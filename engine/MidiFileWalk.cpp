#include "MidiFileWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

// File systems that describe the kernel rather than hold files.
bool IsPseudoFileSystem(int fd)
{
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case 0x9fa0u:     // proc
    case 0x62656572u: // sysfs
    case 0x1cd1u:     // devpts
    case 0x27e0ebu:   // cgroup
    case 0x63677270u: // cgroup2
    case 0x64626720u: // debugfs
    case 0x74726163u: // tracefs
    case 0x73636673u: // securityfs
    case 0xcafe4a11u: // bpf
    case 0x6165676cu: // pstore
    case 0x62656570u: // configfs
    case 0x65735543u: // fusectl
    case 0x19800202u: // mqueue
    case 0x42494e4du: // binfmt_misc
    case 0x6e736673u: // nsfs
    case 0xf97cff8cu: // selinuxfs
    case 0x67596969u: // rpc_pipefs
    case 0x2bad1deau: // inotifyfs
    case 0x50495045u: // pipefs
    case 0x534f434bu: // sockfs
        return true;
    default:
        return false;
    }
}

struct Entry {
    std::string name;
    unsigned char type;
};

class Walker {
public:
    Walker(const std::function<void(const std::string&)>& onFile, const std::function<bool()>& isCancelled)
        : m_onFile(onFile), m_isCancelled(isCancelled)
    {
    }

    // Walks the open folder fd (owned here), whose path is m_path.
    bool Walk(int fd)
    {
        if (m_isCancelled && m_isCancelled()) {
            close(fd);
            return false;
        }
        if (IsPseudoFileSystem(fd)) {
            close(fd);
            return true;
        }
        // Read the whole listing first so that only one listing is open at a
        // time, whatever the depth of the tree.
        std::vector<Entry> entries;
        // fdopendir takes over the duplicate only when it succeeds.
        const int listFd = dup(fd);
        DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
        if (!dir && listFd >= 0)
            close(listFd);
        if (dir) {
            while (const dirent* e = readdir(dir)) {
                const std::string_view name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                entries.push_back({std::string(name), e->d_type});
            }
            closedir(dir);
        } else {
            close(fd);
            return true;
        }

        for (const Entry& e : entries) {
            unsigned char type = e.type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
            }
            if (type == DT_DIR) {
                const int child = openat(fd, e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0)
                    continue; // cannot be entered: skipped whole
                const std::size_t len = m_path.size();
                m_path += e.name;
                m_path += '/';
                const bool go_on = Walk(child);
                m_path.resize(len);
                if (!go_on) {
                    close(fd);
                    return false;
                }
                continue;
            }
            if (!IsMidiFileName(e.name))
                continue;
            if (type == DT_LNK) {
                // A link counts as the file it names; a link to a folder is not followed.
                struct stat st {};
                if (fstatat(fd, e.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
                    continue;
            }
            m_onFile(m_path + e.name);
        }
        close(fd);
        return true;
    }

    std::string m_path;

private:
    const std::function<void(const std::string&)>& m_onFile;
    const std::function<bool()>& m_isCancelled;
};

} // namespace

bool IsMidiFileName(std::string_view name)
{
    if (name.empty())
        return false;
    static constexpr std::string_view ext = ".mid";
    const std::string_view tail = name.size() > ext.size() ? name.substr(name.size() - ext.size()) : name;
    if (tail.size() != ext.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i])
            return false;
    }
    return true;
}

bool WalkMidiFiles(const std::string& folder,
                   const std::function<void(const std::string& path)>& onFile,
                   const std::function<bool()>& isCancelled)
{
    Walker walker(onFile, isCancelled);
    walker.m_path = folder;
    if (walker.m_path.empty() || walker.m_path.back() != '/')
        walker.m_path += '/';
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return !(isCancelled && isCancelled());
    return walker.Walk(fd);
}
