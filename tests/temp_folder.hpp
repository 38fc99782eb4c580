#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace carpet_test {

// An empty folder of one test's own under the system's temporary folder, removed with all
// it holds when the test ends: also where the test took away its permissions or made its
// files read-only.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix) {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        std::random_device entropy;
        // A name already taken (another run, a leftover) is passed over, never shared.
        do {
            path_ = temp / (prefix + "-" + std::to_string(entropy()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        // Each folder opened up before the walk goes into it; links are left alone, so
        // nothing outside the folder changes.
        for (fs::recursive_directory_iterator entry(path_, ignored), end; entry != end;
             entry.increment(ignored)) {
            if (entry->is_symlink(ignored)) {
                continue;
            }
            const fs::perms wanted = entry->is_directory(ignored)
                                         ? fs::perms::owner_all
                                         : fs::perms::owner_read | fs::perms::owner_write;
            fs::permissions(entry->path(), wanted, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace carpet_test
