// "AMLInterface" of the loader stand-in and its loading of a game library and a mods folder, on
// the small test game (image region, hook slot, stored callees) and the small test mod.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "aml_standin.h"
#include "modframe/aml.h"
#include "test_support.h"

namespace {

constexpr const char kGameName[] = "libStandInTestGame.so";
constexpr const char kGameSoname[] = "libStandInGameSoname.so";
// Counted from the image base the game exports, not from its load address. Used without a base, it
// also serves as a bad address.
constexpr uintptr_t kCallSiteOffset = 0x100;

using AddFn = int (*)(int, int);
using UnaryFn = int (*)(int);

// The replacements are plain functions and can carry no state, so the code they call on to lives
// here. Each pointer must be filled by its hook before the replacement first runs.
AddFn oldAddFirst = nullptr;
AddFn oldAddSecond = nullptr;
UnaryFn oldCallee = nullptr;

int AddPlusOne(int a, int b) { return oldAddFirst(a, b) + 1; }

// Needs a pointer of its own. If the second hook stored into oldAddFirst, that would then hold
// AddPlusOne, which would call itself without end.
int AddTimesTen(int a, int b) { return oldAddSecond(a, b) * 10; }

int CalleePlusHundred(int x) { return oldCallee(x) + 100; }

template <typename Fn> void* Code(Fn function) { return reinterpret_cast<void*>(function); }

template <typename Fn> void** Old(Fn& old) { return reinterpret_cast<void**>(&old); }

bool Load(const char* game, const std::string& mods, const test::Folder& folder)
{
    // The same folder serves for data, log and config. An empty `mods` becomes null, which asks
    // for no mods folder at all, and `game` may be null to load mods alone.
    const AmlStandInOptions options{game, mods.empty() ? nullptr : mods.c_str(), folder.path().c_str(),
        folder.path().c_str(), folder.path().c_str()};
    return AmlStandInLoad(&options);
}

class Loader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_TRUE(Load(LV_TEST_GAME, "", folder));
        // Drops whatever loading the game reported, so that tests which count diagnostics see only
        // their own.
        AmlStandInClearDiagnostics();
        aml = static_cast<AMLInterface*>(GetInterface("AMLInterface"));
        ASSERT_NE(aml, nullptr);
        game = aml->OpenLibraryHandle(kGameName);
        ASSERT_NE(game, nullptr);
    }

    template <typename Fn> Fn GameFunction(const char* name)
    {
        return reinterpret_cast<Fn>(aml->FindSymbol(game, name));
    }

    bool Reported(const std::string& text) const
    {
        for (const std::string& diagnostic : test::Diagnostics()) {
            if (diagnostic.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // A copy of the test mod under `name`, so that each copy is a library of its own.
    void AddMod(const std::string& mods, const std::string& name) const
    {
        // The name is appended as it stands, so `mods` must end with a slash. It has to be a real
        // copy: the dynamic linker knows a library by its file, and links to one file would all
        // give the same library.
        std::filesystem::copy_file(LV_TEST_MOD, mods + name);
    }

    test::Folder folder;
    AMLInterface* aml = nullptr;
    void* game = nullptr;
};

uintptr_t LoadAddressOf(void* symbol)
{
    Dl_info info{};
    // dladdr returns 0 when no loaded object holds the address; that becomes a base of 0 here.
    return dladdr(symbol, &info) != 0 ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
}

TEST_F(Loader, FindLibraryBaseReportsTheExportedImageBase)
{
    const auto* imageBase = static_cast<uintptr_t*>(aml->FindSymbol(game, "__aml_image_base"));
    ASSERT_NE(imageBase, nullptr);
    const uintptr_t base = aml->FindLibraryBase(kGameName);
    EXPECT_EQ(base, *imageBase);
    // The test game's image base differs from its load address. Were they equal, the check above
    // could not tell which of the two FindLibraryBase reports.
    EXPECT_NE(base, LoadAddressOf(aml->FindSymbol(game, "TestGameAdd")));
}

TEST_F(Loader, FindLibraryBaseOfALibraryWithoutImageBaseIsItsLoadAddress)
{
    const std::string mods = folder / "mods/";
    std::filesystem::create_directory(mods);
    AddMod(mods, "base_check.so");
    ASSERT_TRUE(Load(nullptr, mods, folder));
    void* mod = aml->OpenLibraryHandle("base_check.so");
    ASSERT_NE(mod, nullptr);
    const uintptr_t loadAddress = LoadAddressOf(aml->FindSymbol(mod, "__GetModInfo"));
    // Both sides of the next check give 0 on failure, so without this one two failures would pass
    // as equal.
    EXPECT_NE(loadAddress, 0u);
    EXPECT_EQ(aml->FindLibraryBase("base_check.so"), loadAddress);
}

TEST_F(Loader, LibrariesAreFoundByFileNameOrSoname)
{
    EXPECT_EQ(aml->OpenLibraryHandle(kGameSoname), game);
    EXPECT_EQ(aml->FindLibraryBase(kGameSoname), aml->FindLibraryBase(kGameName));
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already there. It still
    // takes a reference, which the dlclose below gives back.
    void* loaded = dlopen(LV_TEST_GAME, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded, game);
    dlclose(loaded);
}

TEST_F(Loader, OnlyLibrariesTheStandInLoadedAreKnown)
{
    EXPECT_EQ(aml->FindLibraryBase("libNotLoaded.so"), 0u);
    EXPECT_EQ(aml->OpenLibraryHandle("libNotLoaded.so"), nullptr);
    // In the process, but not loaded by the stand-in.
    EXPECT_EQ(aml->FindLibraryBase("libc.so.6"), 0u);
    EXPECT_EQ(aml->OpenLibraryHandle("libc.so.6"), nullptr);
    EXPECT_EQ(aml->FindLibraryBase(nullptr), 0u);
    EXPECT_EQ(aml->OpenLibraryHandle(nullptr), nullptr);
}

TEST_F(Loader, FindSymbolLooksUpTheLibrarysExports)
{
    void* add = aml->FindSymbol(game, "TestGameAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add, dlsym(game, "TestGameAdd"));
    EXPECT_EQ(reinterpret_cast<AddFn>(add)(2, 3), 5);
    EXPECT_EQ(aml->FindSymbol(game, "NoSuchSymbol"), nullptr);
    // In glibc a null handle is RTLD_DEFAULT, so handing it on to dlsym would search the whole
    // process instead of failing.
    EXPECT_EQ(aml->FindSymbol(nullptr, "TestGameAdd"), nullptr);
    EXPECT_EQ(aml->FindSymbol(game, nullptr), nullptr);
}

TEST_F(Loader, HookFunctionRedirectsThroughTheSlotAndChains)
{
    const auto add = GameFunction<AddFn>("TestGameAdd");
    void* target = Code(add);
    // The target's address stays the same and callers keep using it; only the code reached through
    // its slot changes. 2 + 3 gives 5 through the old pointer and 6 through the hook.
    aml->HookFunction(target, Code(AddPlusOne), Old(oldAddFirst));
    ASSERT_NE(oldAddFirst, nullptr);
    EXPECT_EQ(oldAddFirst(2, 3), 5);
    EXPECT_EQ(add(2, 3), 6);

    // The newest hook runs first and calls the one before it: (5 + 1) * 10 = 60.
    aml->HookFunction(target, Code(AddTimesTen), Old(oldAddSecond));
    EXPECT_EQ(Code(oldAddSecond), Code(AddPlusOne));
    EXPECT_EQ(add(2, 3), 60);

    // Unwound in reverse order, each hook gives back the code it replaced.
    void* replaced = nullptr;
    // The order matters. Putting the original back first would drop both hooks, and restoring
    // oldAddSecond after it would bring AddPlusOne back. A hook left in place could also reach
    // later tests in the same process.
    aml->HookFunction(target, Code(oldAddSecond), &replaced);
    EXPECT_EQ(replaced, Code(AddTimesTen));
    aml->HookFunction(target, Code(oldAddFirst), &replaced);
    EXPECT_EQ(replaced, Code(AddPlusOne));
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_TRUE(test::Diagnostics().empty());
}

TEST_F(Loader, HookFunctionOnATargetWithoutSlotIsReported)
{
    void* target = aml->FindSymbol(game, "TestGameCallStored");
    // Starts non-null, so that null afterwards shows the failed hook cleared it. A caller can
    // therefore test the old pointer to learn whether its hook took.
    void* old = Code(AddPlusOne);
    aml->HookFunction(target, Code(AddTimesTen), &old);
    EXPECT_EQ(old, nullptr);
    EXPECT_TRUE(Reported("HookFunction: no hook slot for ")) << ::testing::PrintToString(test::Diagnostics());
    EXPECT_EQ(GameFunction<UnaryFn>("TestGameCallStored")(4), 8);
}

TEST_F(Loader, HookPointerSwapsTheStoredPointer)
{
    // The address of the variable that holds the callee, not of the callee itself; HookPointer
    // exchanges what is stored there.
    void* stored = aml->FindSymbol(game, "TestGameStoredCallee");
    ASSERT_NE(stored, nullptr);
    const auto call = GameFunction<UnaryFn>("TestGameCallStored");
    aml->HookPointer(stored, Code(CalleePlusHundred), Old(oldCallee));
    ASSERT_NE(oldCallee, nullptr);
    EXPECT_EQ(oldCallee(4), 8);
    // The stored callee doubles its argument: 4 gives 8, and the replacement adds 100.
    EXPECT_EQ(call(4), 108);

    void* replaced = nullptr;
    aml->HookPointer(stored, Code(oldCallee), &replaced);
    EXPECT_EQ(replaced, Code(CalleePlusHundred));
    EXPECT_EQ(call(4), 8);
}

TEST_F(Loader, HookCallSiteSwapsTheCalleeAtAFixedOffset)
{
    // Built on FindLibraryBase, hence on the exported image base; the load address plus the same
    // offset would be another place.
    void* site = reinterpret_cast<void*>(aml->FindLibraryBase(kGameName) + kCallSiteOffset);
    const auto run = GameFunction<UnaryFn>("TestGameRunCallSite");
    aml->HookCallSite(site, Code(CalleePlusHundred), Old(oldCallee));
    ASSERT_NE(oldCallee, nullptr);
    EXPECT_EQ(run(5), 110);

    void* replaced = nullptr;
    aml->HookCallSite(site, Code(oldCallee), &replaced);
    EXPECT_EQ(replaced, Code(CalleePlusHundred));
    EXPECT_EQ(run(5), 10);
}

TEST_F(Loader, HooksOnBadAddressesAreReportedAndWriteNothing)
{
    void* old = Code(AddPlusOne);
    aml->HookPointer(nullptr, Code(AddTimesTen), &old);
    EXPECT_EQ(old, nullptr);
    EXPECT_TRUE(Reported("HookPointer: null address"));

    old = Code(AddPlusOne);
    aml->HookCallSite(nullptr, Code(AddTimesTen), &old);
    EXPECT_EQ(old, nullptr);
    EXPECT_TRUE(Reported("HookCallSite: null address"));

    // A base of 0 plus a fixed offset, as when no game library is loaded.
    aml->HookCallSite(reinterpret_cast<void*>(kCallSiteOffset), Code(AddTimesTen), &old);
    EXPECT_TRUE(Reported("is not a writable word"));
    // Code is not a stored pointer.
    aml->HookPointer(aml->FindSymbol(game, "TestGameAdd"), Code(AddTimesTen), &old);
    EXPECT_EQ(test::Diagnostics().size(), 4u) << ::testing::PrintToString(test::Diagnostics());
    EXPECT_EQ(GameFunction<AddFn>("TestGameAdd")(2, 3), 5);
}

TEST_F(Loader, FoldersEndWithASlash)
{
    const std::string data = folder / "data", log = folder / "log/";
    const AmlStandInOptions options{nullptr, nullptr, data.c_str(), log.c_str(), nullptr};
    ASSERT_TRUE(AmlStandInLoad(&options));
    // The interface fetched in SetUp stays valid over a later load and reports the new folders. A
    // slash is added to `data`, and the one `log` has is not doubled.
    EXPECT_EQ(std::string(aml->GetDataFolder()), data + "/");
    EXPECT_EQ(std::string(aml->GetLogFolder()), log);

    // A null folder and an empty one both become the current folder.
    const AmlStandInOptions none{nullptr, nullptr, nullptr, "", nullptr};
    ASSERT_TRUE(AmlStandInLoad(&none));
    EXPECT_STREQ(aml->GetDataFolder(), "./");
    EXPECT_STREQ(aml->GetLogFolder(), "./");
}

TEST_F(Loader, ModsLoadInNameOrderAndBadOnesAreSkipped)
{
    const std::string mods = folder / "mods/";
    std::filesystem::create_directory(mods);
    // Created before a_first.so, so that the order in which the files were made does not pass for
    // name order.
    AddMod(mods, "d_second.so");
    AddMod(mods, "a_first.so");
    test::WriteFile(mods + "b_broken.so", "not a library");
    std::filesystem::copy_file(LV_TEST_MOD_WITHOUT_ENTRY, mods + "c_no_entry.so");
    test::WriteFile(mods + "notes.txt", "not a mod");
    std::filesystem::create_directory(mods + "e_folder.so");
    // The count covers the whole process and may include mods from earlier tests, so the checks
    // below are relative to it.
    const int modsBefore = AmlStandInModCount();

    // One bad mod makes the load return false, yet the good ones before and after it are loaded
    // all the same.
    EXPECT_FALSE(Load(nullptr, mods, folder));

    EXPECT_EQ(test::ReadFile(folder / "load_order.txt"), "a_first.so\nd_second.so\n");
    ASSERT_EQ(AmlStandInModCount(), modsBefore + 2);
    const StandInModInfo* mod = AmlStandInMod(modsBefore);
    ASSERT_NE(mod, nullptr);
    EXPECT_STREQ(mod->id, "test.mod");
    EXPECT_STREQ(mod->name, "Test Mod");
    EXPECT_EQ(AmlStandInMod(modsBefore + 2), nullptr);
    EXPECT_EQ(AmlStandInMod(-1), nullptr);

    const std::vector<std::string> problems = test::Diagnostics();
    // Only the broken library and the one without an entry are reported; notes.txt and the folder
    // named like a library are passed over in silence. The assertion also guards the indexing
    // below.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    // dlerror's own text names the file again, then the reason.
    EXPECT_NE(problems[0].find("cannot load the mod " + mods + "b_broken.so: " + mods + "b_broken.so: "),
        std::string::npos);
    EXPECT_NE(problems[1].find("c_no_entry.so: it does not export OnModLoad"), std::string::npos);
}

TEST_F(Loader, AModIsLoadedOnlyOnce)
{
    const std::string mods = folder / "mods/";
    std::filesystem::create_directory(mods);
    AddMod(mods, "once.so");
    EXPECT_TRUE(Load(nullptr, mods, folder));
    // Loading the same folder again succeeds without loading the mod again: load_order.txt still
    // has a single line.
    EXPECT_TRUE(Load(nullptr, mods, folder));
    EXPECT_EQ(test::ReadFile(folder / "load_order.txt"), "once.so\n");
}

TEST_F(Loader, AMissingModsFolderIsReported)
{
    EXPECT_FALSE(Load(nullptr, folder / "absent", folder));
    EXPECT_TRUE(Reported("cannot read the mods folder " + (folder / "absent/")));
}

TEST_F(Loader, AGameLibraryThatCannotLoadIsReportedWithTheLinkersReason)
{
    const std::string missing = folder / "libGTASA.so";
    EXPECT_FALSE(Load(missing.c_str(), "", folder));
    EXPECT_TRUE(Reported("cannot load the game library: " + missing + ": cannot open shared object file"))
        << ::testing::PrintToString(test::Diagnostics());
}

} // namespace
