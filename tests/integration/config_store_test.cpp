// "AMLConfig" of the loader stand-in: stores in memory, one INI file per mod id, saved safely.
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "modframe/aml.h"
#include "test_support.h"

namespace {

class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        // In the order game, mods, data, log, config: no game and no mods are loaded, and the last
        // three share the test's folder, so the log and data folders are listed by FileNames too.
        const AmlStandInOptions options{
            nullptr, nullptr, folder.path().c_str(), folder.path().c_str(), folder.path().c_str()};
        ASSERT_TRUE(AmlStandInLoad(&options));
        // Loading may report things of its own. Tests that expect no diagnostics, or exactly four,
        // count from here.
        AmlStandInClearDiagnostics();
        config = static_cast<AMLConfig*>(GetInterface("AMLConfig"));
        ASSERT_NE(config, nullptr);
    }

    std::string IniPath(const char* modId) const { return folder / (std::string(modId) + ".ini"); }

    // Every file name in the folder: a failed save must leave no temporary file behind.
    std::vector<std::string> FileNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no fixed order. Sorted by bytes, names that begin
        // with '.' come before those that begin with a letter, which is why the lock file leads
        // the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    bool Reported(const char* text) const
    {
        for (const std::string& diagnostic : test::Diagnostics()) {
            if (diagnostic.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // A store holding the user's file plus one changed value, ready to be saved over it.
    uint32_t ChangedStore(const char* modId)
    {
        test::WriteFile(IniPath(modId), kUserFile);
        const uint32_t store = config->CreateStore();
        config->LoadStore(store, modId);
        // The value stays in memory here, so the file still holds kUserFile when the caller sets
        // up its failure. 4000 characters make the new file far larger than the 16 bytes that one
        // of the tests allows.
        config->WriteValue(store, "A", "x", std::string(4000, 'n').c_str());
        return store;
    }

    static constexpr const char* kUserFile = "; my settings\n[A]\nx=1\n";

    test::Folder folder;
    AMLConfig* config = nullptr;
};

TEST(ConfigInterface, GetInterfaceAnswersOnlyTheTwoNames)
{
    void* loader = GetInterface("AMLInterface");
    void* config = GetInterface("AMLConfig");
    EXPECT_NE(loader, nullptr);
    EXPECT_NE(config, nullptr);
    EXPECT_NE(loader, config);
    EXPECT_EQ(GetInterface("AMLInterface"), loader);
    EXPECT_EQ(GetInterface("AMLConfig"), config);
    EXPECT_EQ(GetInterface("AMLSomethingElse"), nullptr);
    EXPECT_EQ(GetInterface(""), nullptr);
    EXPECT_EQ(GetInterface(nullptr), nullptr);
}

TEST_F(ConfigStore, HandlesCountUpFromOne)
{
    const uint32_t first = config->CreateStore();
    // Only "not 0" is required of the first handle, because other tests in the same process may
    // already have created stores. 0 has to stay free as a handle that is never valid.
    EXPECT_GE(first, 1u);
    EXPECT_EQ(config->CreateStore(), first + 1);
}

TEST_F(ConfigStore, ReadValueIsNeverNull)
{
    const uint32_t store = config->CreateStore();
    ASSERT_NE(config->ReadValue(store, "S", "absent"), nullptr);
    EXPECT_STREQ(config->ReadValue(store, "S", "absent"), "");
    EXPECT_STREQ(config->ReadValue(store, nullptr, nullptr), "");
    EXPECT_STREQ(config->ReadValue(0, "S", "k"), "");
    // Handles are given out one by one, so one 1000 past the newest belongs to no store. Like
    // handle 0 and null names, it must read as an empty text.
    EXPECT_STREQ(config->ReadValue(store + 1000, "S", "k"), "");
}

TEST_F(ConfigStore, WriteValueStaysInMemoryUntilSaved)
{
    const uint32_t store = config->CreateStore();
    config->WriteValue(store, "Bloom", "Power", "0.5");
    EXPECT_STREQ(config->ReadValue(store, "Bloom", "Power"), "0.5");
    EXPECT_FALSE(std::filesystem::exists(IniPath("test.memory")));

    config->SaveStore(store, "test.memory");
    EXPECT_EQ(test::ReadFile(IniPath("test.memory")), "[Bloom]\nPower=0.5\n");
    // A second store is needed: reading from the first would find the value in memory and prove
    // nothing about the file.
    const uint32_t again = config->CreateStore();
    config->LoadStore(again, "test.memory");
    EXPECT_STREQ(config->ReadValue(again, "Bloom", "Power"), "0.5");
    EXPECT_TRUE(test::Diagnostics().empty());
}

TEST_F(ConfigStore, AReadTextStaysInPlaceUntilItsKeyIsWritten)
{
    const uint32_t store = config->CreateStore();
    config->WriteValue(store, "S", "k", "short");
    const char* text = config->ReadValue(store, "S", "k");
    // Each round adds a key to one of S0 to S6, a key to S and a whole new store. Containers that
    // move their elements as they grow would move the text too, since one as short as "short"
    // usually lies inside the std::string object itself.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "key" + std::to_string(i);
        config->WriteValue(store, ("S" + std::to_string(i % 7)).c_str(), name.c_str(), "other");
        config->WriteValue(store, "S", name.c_str(), "other");
        config->CreateStore();
    }
    // Compares the addresses, not the characters: the caller's pointer must still be the one in
    // use. After the write below, the old pointer is no longer read.
    EXPECT_EQ(config->ReadValue(store, "S", "k"), text);
    EXPECT_STREQ(text, "short");
    config->WriteValue(store, "S", "k", "changed");
    EXPECT_STREQ(config->ReadValue(store, "S", "k"), "changed");
}

// The user's file keeps what the mod does not write: other keys, remarks, blank lines and lines it
// cannot read, in their order; new keys go at the end of their section, new sections after the
// last one.
TEST_F(ConfigStore, SaveKeepsRemarksAndTheKeysTheModDoesNotWriteInOrder)
{
    // "[DOF" lacks its closing bracket, so it opens no section, and the Enable=1 below it must not
    // be read as DOF/Enable. The CRLF line ends come back as plain LF after the save.
    test::WriteFile(IniPath("test.keep"),
        "; user notes\r\n[A] ; the first\r\nx=1\r\n# about B\r\n\r\n[B]\r\nunknown=kept\r\n[DOF\r\n"
        "Enable=1\r\n\r\n; the end\r\n");
    const uint32_t store = config->CreateStore();
    config->LoadStore(store, "test.keep");
    EXPECT_STREQ(config->ReadValue(store, "DOF", "Enable"), "");
    config->WriteValue(store, "A", "x", "2");
    config->WriteValue(store, "C", "new", "3");
    // Written after C/new, yet it has to land in [A], directly below x and above the remark about
    // B.
    config->WriteValue(store, "A", "y", "4");
    config->WriteValue(store, "DOF", "Enable", "0");
    config->SaveStore(store, "test.keep");
    EXPECT_EQ(test::ReadFile(IniPath("test.keep")),
        "; user notes\n[A] ; the first\nx=2\ny=4\n# about B\n\n[B]\nunknown=kept\n\n[C]\nnew=3\n\n[DOF]\n"
        "Enable=0\n[DOF\nEnable=1\n\n; the end\n");

    const uint32_t again = config->CreateStore();
    config->LoadStore(again, "test.keep");
    // The saved file has Enable=0 under the new [DOF] and, further down, Enable=1 under the
    // unreadable "[DOF". As a later duplicate wins, reading "0" shows that the lower line is not
    // counted as part of the section above it.
    EXPECT_STREQ(config->ReadValue(again, "DOF", "Enable"), "0");
    EXPECT_STREQ(config->ReadValue(again, "B", "unknown"), "kept");
    EXPECT_TRUE(test::Diagnostics().empty()) << ::testing::PrintToString(test::Diagnostics());
}

TEST_F(ConfigStore, LongValuesAndSemicolonsSurviveASaveAndLoad)
{
    // 12 characters of separators and 370 of 'q' make 382. The value starts after the first '=',
    // so the later '=', the ';' and the '#' all belong to it.
    const std::string value = "a;b # c = d " + std::string(370, 'q');
    ASSERT_EQ(value.size(), 382u);
    const uint32_t store = config->CreateStore();
    config->WriteValue(store, "Text", "Long", value.c_str());
    config->SaveStore(store, "test.long");
    const uint32_t again = config->CreateStore();
    config->LoadStore(again, "test.long");
    EXPECT_EQ(config->ReadValue(again, "Text", "Long"), value);
}

TEST_F(ConfigStore, LoadReadsAUserFileWithCrlfCommentsAndDuplicates)
{
    test::WriteFile(
        IniPath("test.user"), "# edited by hand\r\n[Menu]\r\n  Open = 1 \r\nOpen=0\r\n; Size=9\r\n\r\n");
    const uint32_t store = config->CreateStore();
    config->LoadStore(store, "test.user");
    // Open stands in the file twice, as 1 and then as 0, and the later one wins. Size appears only
    // in a remark, so it reads as absent.
    EXPECT_STREQ(config->ReadValue(store, "Menu", "Open"), "0");
    EXPECT_STREQ(config->ReadValue(store, "Menu", "Size"), "");
}

TEST_F(ConfigStore, AFileOfAHundredThousandKeysKeepsThemAll)
{
    constexpr int kSections = 10, kKeysEach = 10000;
    std::string text;
    for (int s = 0; s < kSections; ++s) {
        // A blank line goes before each section but the first, the same layout a save writes, so
        // the untouched part can be compared as it stands.
        text += (s == 0 ? "[S" : "\n[S") + std::to_string(s) + "]\n";
        for (int k = 0; k < kKeysEach; ++k)
            text += "key" + std::to_string(k) + "=" + std::to_string(s * k) + "\n";
    }
    test::WriteFile(IniPath("test.many"), text);
    const uint32_t store = config->CreateStore();
    config->LoadStore(store, "test.many");
    int kept = 0;
    for (int s = 0; s < kSections; ++s) {
        const std::string section = "S" + std::to_string(s);
        for (int k = 0; k < kKeysEach; ++k) {
            // Adds 1 for each key that reads back right, so one check covers all 100000 instead of
            // printing a failure per key.
            kept += std::to_string(s * k) ==
                config->ReadValue(store, section.c_str(), ("key" + std::to_string(k)).c_str());
        }
    }
    EXPECT_EQ(kept, kSections * kKeysEach);
    config->WriteValue(store, "S0", "key0", "changed");
    config->SaveStore(store, "test.many");
    // The '=' in "key1=" keeps key10 and the like from matching, so the search stops at the second
    // key of S0. Everything from there on must be unchanged.
    EXPECT_EQ(test::ReadFile(IniPath("test.many")), "[S0]\nkey0=changed\n" + text.substr(text.find("key1=")));
}

TEST_F(ConfigStore, LoadOfAMissingFileEmptiesTheStore)
{
    const uint32_t store = config->CreateStore();
    config->WriteValue(store, "S", "k", "v");
    config->LoadStore(store, "test.absent");
    // Loading replaces the store's content instead of merging into it, even when there is no file.
    // A missing file is no error, so nothing is reported.
    EXPECT_STREQ(config->ReadValue(store, "S", "k"), "");
    EXPECT_TRUE(test::Diagnostics().empty());
}

TEST_F(ConfigStore, SaveReplacesTheFileByRenamingANewOne)
{
    const std::string path = IniPath("test.rename");
    test::WriteFile(path, "[A]\nx=1\n");
    // A second name for the old file: an in-place rewrite would change what it shows.
    ASSERT_EQ(link(path.c_str(), (folder / "old-link").c_str()), 0);
    struct stat before { };
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const uint32_t store = config->CreateStore();
    config->LoadStore(store, "test.rename");
    config->WriteValue(store, "A", "x", "2");
    config->SaveStore(store, "test.rename");

    struct stat after { };
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The old file lives on under "old-link", so its inode number cannot be given to the new file.
    // Different numbers therefore prove that another file took over the name.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(test::ReadFile(path), "[A]\nx=2\n");
    EXPECT_EQ(test::ReadFile(folder / "old-link"), "[A]\nx=1\n");
    EXPECT_EQ(
        FileNames(), (std::vector<std::string>{".test.rename.ini.lock", "old-link", "test.rename.ini"}));
}

// An interrupted save leaves its temporary file: '.', the file's name, ".tmp-" and six letters or
// digits. The next save of the same store removes those, and nothing else: a player's backup
// beside the file ("<file>.backup", "<file>.before") is theirs.
TEST_F(ConfigStore, ASaveRemovesWhatInterruptedSavesOfTheSameStoreLeft)
{
    const std::string path = IniPath("test.left");
    test::WriteFile(path, "[A]\nx=1\n");
    struct Name {
        const char* name;
        bool left;
    };
    // The first two fit the pattern and must go. The others each miss it in one point: no leading
    // dot, five or seven characters at the end instead of six, a '-' among them, 'X' in place of
    // the '-', or another file's name.
    const Name names[] = {
        {".test.left.ini.tmp-Ab3xYz", false},
        {".test.left.ini.tmp-000000", false},
        {"test.left.ini.backup", true},
        {"test.left.ini.before", true},
        {"test.left.ini.Ab3xYz", true},
        {".test.left.ini.tmp-Ab3xY", true},
        {".test.left.ini.tmp-Ab3xYz1", true},
        {".test.left.ini.tmp-Ab-xYz", true},
        {"test.left.ini.tmp-Ab3xYz", true},
        {".test.left.ini.tmpXAb3xYz", true},
        {".other.ini.tmp-Ab3xYz", true},
    };
    std::vector<std::string> expected = {".test.left.ini.lock", "test.left.ini"};
    for (const Name& n : names) {
        test::WriteFile(folder / n.name, "x");
        if (n.left) expected.push_back(n.name);
    }
    // Of the same pattern but no save's: a folder and a link.
    ASSERT_EQ(mkdir((folder / ".test.left.ini.tmp-Folder").c_str(), 0755), 0);
    // "Folder" and "Link01" are six letters or digits too, so only the kind of entry spares them.
    // The link points at the other store's leftover, whose content is checked below in case the
    // save acts through the link.
    ASSERT_EQ(symlink(".other.ini.tmp-Ab3xYz", (folder / ".test.left.ini.tmp-Link01").c_str()), 0);
    expected.insert(expected.end(), {".test.left.ini.tmp-Folder", ".test.left.ini.tmp-Link01"});
    std::sort(expected.begin(), expected.end());

    const uint32_t store = config->CreateStore();
    config->LoadStore(store, "test.left");
    config->WriteValue(store, "A", "x", "2");
    config->SaveStore(store, "test.left");

    EXPECT_EQ(FileNames(), expected);
    EXPECT_EQ(test::ReadFile(path), "[A]\nx=2\n");
    EXPECT_EQ(test::ReadFile(folder / ".other.ini.tmp-Ab3xYz"), "x");
    EXPECT_TRUE(test::Diagnostics().empty()) << ::testing::PrintToString(test::Diagnostics());
}

// Processes saving one file in turns lose nothing: every save lands whole, and the file ends as
// the last save wrote it, which is some process's last.
TEST_F(ConfigStore, SavesOfOneFileFromSeveralProcessesAllLand)
{
    constexpr int kProcesses = 3, kSaves = 1000;
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const uint32_t store = config->CreateStore();
            int failed = 0;
            for (int save = 0; save < kSaves; ++save) {
                // Cleared before each save, so that one failed save adds one to the count and does
                // not mark the saves after it as failed.
                AmlStandInClearDiagnostics();
                config->WriteValue(store, "Run", "process", std::to_string(process).c_str());
                config->WriteValue(store, "Run", "save", std::to_string(save).c_str());
                config->SaveStore(store, "test.shared");
                failed += test::Diagnostics().empty() ? 0 : 1;
            }
            // An exit status keeps only 8 bits, so 256 failures would look like 0; the cap
            // prevents that. _exit ends the child at once, before it can run on into the parent's
            // checks or the exit handlers it inherited.
            _exit(std::min(failed, 100));
        }
        children.push_back(pid);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "failed saves in one process: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    const std::string text = test::ReadFile(IniPath("test.shared"));
    // Each process ends with save 999, and the last save of all is the last one of some process,
    // whichever that is. The line breaks on both sides make sure the whole line matches.
    EXPECT_NE(text.find("\nsave=" + std::to_string(kSaves - 1) + "\n"), std::string::npos) << text;
    EXPECT_EQ(FileNames(), (std::vector<std::string>{".test.shared.ini.lock", "test.shared.ini"}));
}

TEST_F(ConfigStore, ASaveThatFailsWhileWritingKeepsTheOldFile)
{
    const uint32_t store = ChangedStore("test.full");
    // The disk fills up after 16 bytes of the new file.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops. With the hard limit left alone, the process may raise the soft
    // one again without special rights.
    const rlimit full{16, limit.rlim_max};
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that SaveStore can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    config->SaveStore(store, "test.full");
    // The limit binds every file the process writes, so it is lifted before the checks produce any
    // output.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(test::ReadFile(IniPath("test.full")), kUserFile);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{".test.full.ini.lock", "test.full.ini"}));
    EXPECT_TRUE(Reported("SaveStore: cannot write")) << ::testing::PrintToString(test::Diagnostics());
}

TEST_F(ConfigStore, ASaveThatCannotCreateAFileKeepsTheOldFile)
{
    const uint32_t store = ChangedStore("test.nofile");
    // No descriptor left for the temporary file: as root can still write anywhere, this is how a
    // folder that takes no new file is made.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // open returns the lowest free descriptor. If that is 5, the limit set below becomes 6 and
    // allows number 5 for the lock file, but nothing for the temporary file opened while the lock
    // is held.
    const int lowestFree = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    // One for the save's lock file.
    const rlimit none{static_cast<rlim_t>(lowestFree) + 1, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    config->SaveStore(store, "test.nofile");
    // Reading the file and listing the folder need descriptors themselves, so the limit has to be
    // back first.
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_EQ(test::ReadFile(IniPath("test.nofile")), kUserFile);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{".test.nofile.ini.lock", "test.nofile.ini"}));
    EXPECT_TRUE(Reported("SaveStore: cannot create a temporary file"))
        << ::testing::PrintToString(test::Diagnostics());
}

TEST_F(ConfigStore, ASaveIntoAnUnwritableFolderKeepsTheOldFile)
{
    const uint32_t store = ChangedStore("test.locked");
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    // Root passes permission checks whatever the mode says, so the save would succeed and the test
    // could show nothing.
    if (access(folder.path().c_str(), W_OK) == 0) {
        chmod(folder.path().c_str(), 0755);
        GTEST_SKIP() << "permissions do not bind this user (root); ASaveThatCannotCreateAFileKeepsTheOldFile "
                        "covers it";
    }
    config->SaveStore(store, "test.locked");
    chmod(folder.path().c_str(), 0755);

    EXPECT_EQ(test::ReadFile(IniPath("test.locked")), kUserFile);
    // No lock file here, unlike after the other failures: it could not be created, and the save
    // stops there, before it makes a temporary file.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"test.locked.ini"}));
    EXPECT_TRUE(Reported("SaveStore: cannot open the lock file"))
        << ::testing::PrintToString(test::Diagnostics());
}

// Written, each of these would read back as another entry (overwriting it) or another text.
TEST_F(ConfigStore, AnEntryThatWouldNotReadBackIsRefused)
{
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
        const char* reason;
    };
    // Key "a=b" with value "v" would be written as a=b=v and read back as key "a" with value
    // "b=v". Section "B] ; note" would read as [B] with a remark after it. The value with line
    // breaks would add a second [B] whose k=3 overrides the 2.
    const Refused cases[] = {
        {"S", "a=b", "v", "has '=' in the key"},
        {"S", "[B]", "x", "has a key that starts with"},
        {"S", ";a", "v", "has a key that starts with"},
        {"B] ; note", "k", "v", "has a section name that does not read back"},
        {"S", "a", "two\n[B]\nk=3", "holds a line break"},
        {"S", " a", "v", "starts or ends with a space"},
        {"S", "a", "v ", "starts or ends with a space"},
        {"S", "", "v", "has an empty key"},
    };
    const std::string file = "[S]\na=1\n\n[B]\nk=2\n";
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        test::WriteFile(IniPath("test.refused"), file);
        AmlStandInClearDiagnostics();
        const uint32_t store = config->CreateStore();
        config->LoadStore(store, "test.refused");
        // Copied into a string, because the text ReadValue points to is only promised to stay
        // until its key is written.
        const std::string before = config->ReadValue(store, c.section, c.key);
        config->WriteValue(store, c.section, c.key, c.value);
        EXPECT_EQ(config->ReadValue(store, c.section, c.key), before);
        EXPECT_TRUE(Reported(c.reason)) << ::testing::PrintToString(test::Diagnostics());
        EXPECT_TRUE(Reported("refused")) << ::testing::PrintToString(test::Diagnostics());

        config->SaveStore(store, "test.refused");
        // A refused write must leave no trace in the store, so saving gives back exactly the bytes
        // that were loaded.
        EXPECT_EQ(test::ReadFile(IniPath("test.refused")), file);
    }
}

TEST_F(ConfigStore, BadHandlesAndNullTextsAreReported)
{
    config->WriteValue(0, "S", "k", "v");
    config->LoadStore(12345, "test.bad");
    config->SaveStore(12345, "test.bad");
    config->WriteValue(config->CreateStore(), "S", "k", nullptr);
    // One report for each of the four calls above: a write to handle 0, a load and a save with an
    // unknown handle, and a null value on a valid store.
    EXPECT_EQ(test::Diagnostics().size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(IniPath("test.bad")));
}

} // namespace
