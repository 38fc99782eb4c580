/*
 * Tries the temporary folder against what tests do to it: two at once, contents stripped of
 * permissions, and links leading outside. The clean-up runs in the destructor, so the tests end
 * the folder's scope first and look at the disk afterwards.
 */
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "carpet-temp-folder-test";

TEST(TempFolder, IsAnEmptyFolderOfItsOwn) {
    const carpet_test::TempFolder first(kPrefix);
    const carpet_test::TempFolder second(kPrefix);
    EXPECT_NE(first.Path(), second.Path());
    for (const carpet_test::TempFolder* folder : {&first, &second}) {
        EXPECT_TRUE(fs::is_directory(folder->Path())) << folder->Path();
        EXPECT_TRUE(fs::is_empty(folder->Path())) << folder->Path();
    }
}

// Tests take write permission from files and folders to make saving fail; the folder
// goes all the same.
TEST(TempFolder, GoesWithAllItHoldsThoughItsPermissionsWereTaken) {
    // Kept outside the block, since the folder object is gone when its path is checked.
    fs::path path;
    {
        const carpet_test::TempFolder folder(kPrefix);
        path = folder.Path();
        const fs::path inner = path / "inner";
        fs::create_directory(inner);
        std::ofstream(inner / "deep.txt") << "deep";
        std::ofstream(path / "read-only.txt") << "read-only";
        fs::permissions(path / "read-only.txt", fs::perms::owner_read);
        // The contents are written before this, as nothing can be created or listed in a folder
        // without permissions.
        fs::permissions(inner, fs::perms::none);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(path)) << path;
}

#ifndef _WIN32
TEST(TempFolder, LeavesWhatItsLinksPointAtAsItWas) {
    const carpet_test::TempFolder outside(kPrefix);
    const fs::path target = outside.Path() / "target.txt";
    std::ofstream(target) << "outside";
    // Clean-up adds owner write to plain files, so a followed link would show as a changed
    // permission.
    fs::permissions(target, fs::perms::owner_read);
    {
        const carpet_test::TempFolder folder(kPrefix);
        fs::create_symlink(target, folder.Path() / "file-link");
        fs::create_directory_symlink(outside.Path(), folder.Path() / "folder-link");
    }
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read);
}
#endif

}  // namespace
