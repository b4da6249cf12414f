// The menu's per-frame cost on the game thread, against the floor of the same work done bare:
// while closed, the host's own Render2dStuff through the trampoline and one touch query through
// the host's function pointer; with nothing changed, ApplyMenuValues against one comparison of
// each bound item's value with its entry's.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "menu/menu_model.h"
#include "settings/effect_settings.h"

namespace {

constexpr int kFramesPerRound = 200000;
constexpr int kAppliesPerRound = 20000;

void NoRender2dStuff() { }
bool NotTouched(int, void*, int) { return false; }

const ConfigEntry* menuWidget = nullptr;

void ClosedMenuFrames(int frames)
{
    for (int i = 0; i < frames; ++i) MenuRender2dStuff();
}

void BareClosedFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Menu.hostRender2dStuff();
        // The query takes the widget's id from its setting each time, as the menu's does.
        Menu.CTouchInterface_IsTouched(ReadInt(menuWidget), nullptr, 2);
    }
}

struct BoundItem {
    const MenuValue* value;
    const ConfigEntry* entry;
    MenuItemKind kind;
};
std::vector<BoundItem> boundItems;
volatile int differingItems = 0;

void Applies(int calls)
{
    for (int i = 0; i < calls; ++i) ApplyMenuValues();
}

void BareComparisons(int calls)
{
    for (int i = 0; i < calls; ++i) {
        // Keeps the compiler from doing the comparisons once for all repetitions.
        asm volatile("" ::: "memory");
        int differing = 0;
        for (const BoundItem& item : boundItems) {
            if (item.kind == MenuItemKind::Bool)
                differing += item.entry->nValue != (item.value->asBool ? 1 : 0);
            else if (item.kind == MenuItemKind::Float)
                differing += !(item.entry->fValue == item.value->asFloat);
            else
                differing += item.entry->nValue != item.value->asInt;
        }
        differingItems = differing;
    }
}

} // namespace

void RunMenuBench()
{
    bench::PrintSection("settings menu (game thread)");
    if (static_cast<int>(Menu.items.size()) != kMenuItemCount || Menu.widgetMenu == nullptr) {
        std::printf("skipped: the menu was not set up\n");
        return;
    }
    Menu.hostRender2dStuff = NoRender2dStuff;
    Menu.CTouchInterface_IsTouched = NotTouched;
    Menu.isOpen = false;
    menuWidget = Menu.widgetMenu;

    // Once, so that every entry holds its item's value and the timed calls change nothing.
    ApplyMenuValues();
    boundItems.clear();
    for (int i = 0; i < kMenuItemCount; ++i) {
        if (MenuRows[i].setting != nullptr)
            boundItems.push_back({&Menu.items[i].value, *MenuRows[i].setting, Menu.items[i].kind});
    }
    BareComparisons(1);
    if (differingItems != 0) std::printf("%d items differ from their entries\n", differingItems);

    bench::PrintHeader();
    bench::PrintRatio("MenuRender2dStuff closed / bare frame",
        bench::Compare(ClosedMenuFrames, BareClosedFrames, kFramesPerRound), 2.0);
    const bench::Ratio apply = bench::Compare(Applies, BareComparisons, kAppliesPerRound);
    const std::string name = "ApplyMenuValues / " + std::to_string(boundItems.size()) + " bare comparisons";
    bench::PrintRatio(name.c_str(), apply, 2.0);
    bench::PrintTable({"measure", "ns"},
        {{"ApplyMenuValues per bound item",
            {bench::Cell(apply.caseNs / static_cast<double>(boundItems.size()))}}});
}
