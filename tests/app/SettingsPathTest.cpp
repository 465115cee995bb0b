/*
 * Checks where SettingsFilePath puts the settings file: beside the program when that directory can
 * be used, otherwise in a tapewise folder under the configuration directory, which is then
 * created. Each test builds both candidate places inside its own TempDir, and the last one
 * replaces XDG_CONFIG_HOME, so a user's real settings are not touched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/SettingsPath.h"
#include "tests/support/TempDir.h"

using namespace tw;
namespace fs = std::filesystem;

TEST(SettingsPath, BesideTheProgramWhenItsDirectoryIsWritable) {
    test::TempDir dir;
    const std::string program = dir.File("tapewise");
    const std::string config = dir.File("config");
    EXPECT_EQ(SettingsFilePath(program, config), dir.File("Tapewise.ini"));
    EXPECT_FALSE(fs::exists(config)) << "nothing is created for a path beside the program";
}

TEST(SettingsPath, ARelativeProgramPathGivesAnAbsoluteFile) {
    test::TempDir dir;
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the assertion
    // below.
    fs::current_path(dir.path());
    const std::string path = SettingsFilePath("./tapewise", dir.File("config"));
    fs::current_path(before);
    EXPECT_EQ(fs::path(path), fs::canonical(dir.path()) / "Tapewise.ini");
}

TEST(SettingsPath, InTheConfigurationFolderWhenTheProgramPathNamesNoUsableDirectory) {
    test::TempDir dir;
    const std::string config = dir.File("config");
    const std::string expected = config + "/tapewise/Tapewise.ini";
    EXPECT_EQ(SettingsFilePath("tapewise", config), expected);
    EXPECT_TRUE(fs::is_directory(config + "/tapewise")) << "the folder is made for the writes";
    EXPECT_EQ(SettingsFilePath(dir.File("no-such-dir/tapewise"), config), expected);
}

TEST(SettingsPath, TheConfigurationFolderComesFromXdgConfigHome) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.File("xdg").c_str(), 1);
    const std::string path = SettingsFilePath("tapewise");
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, dir.File("xdg") + "/tapewise/Tapewise.ini");
}
