// The three folders a setup program works with, and its mode.
//
// The module folder holds the running program. Without "InstallerMaking.ini" in it the program runs in
// real mode and takes its sources and scripts from the module folder. With it, the program makes a dry
// run (test mode): the file's [Root] Title=N picks the section [TitleN], whose PathSource and
// PathDirective name the source folder and the script folder.
#pragma once

#include <string>

namespace setup {

constexpr const char* kTestModeFile = "InstallerMaking.ini";
constexpr const char* kScriptFile = "Installer.ini";
constexpr const char* kSetupTextFile = "Installer.txt";
constexpr const char* kRemovalTextFile = "UnInstaller.txt";
// The support files that the setup program copies itself; a product's File list must not name them.
constexpr const char* kRemovalProgram = "UnInstaller";
constexpr const char* kImageLibrary = "Rastra.dl";
// Appended to the window caption in test mode.
constexpr const char* kSetupTestMark = "  <<< TEST >>>";
constexpr const char* kRemovalTestMark = " <<< TEST >>>";

// A test-mode file that names no source or script folder leaves that folder empty: it is no folder,
// and a file in it is empty too (the files are missing), so nothing is read from or written to the
// current folder or the root. Callers that must write into a folder refuse an empty one.
struct SetupFolders {
    std::string module;
    std::string source;
    std::string script;
    bool testMode = false;

    std::string ScriptFile() const;
    // The page text files; with a language, its own file ("Installer.en.txt") where the script folder
    // has one.
    std::string SetupTextFile(const std::string& language = "") const;
    std::string RemovalTextFile(const std::string& language = "") const;
};

// `name` with the language before its extension: "UnInstaller.txt" and "en" give "UnInstaller.en.txt";
// `name` itself without a language.
std::string LanguageFileName(const std::string& name, const std::string& language);
// The name of `name`'s file of `language` when `folder` holds it, else `name`.
std::string TextFileName(const std::string& name, const std::string& folder, const std::string& language);

// The folders and mode for a program lying in `moduleFolder`.
SetupFolders DetermineFolders(const std::string& moduleFolder);

// The folder of the running program's own file; empty when it cannot be told.
std::string RunningModuleFolder();

// Makes the module folder the current directory while it lives; the directory current before is made
// current again at its end (when the wizard closes).
class ModuleDirectory {
  public:
    explicit ModuleDirectory(const std::string& moduleFolder);
    ~ModuleDirectory();
    ModuleDirectory(const ModuleDirectory&) = delete;
    ModuleDirectory& operator=(const ModuleDirectory&) = delete;

  private:
    std::string previous_;
};

}  // namespace setup
