// Menu groups loaded from .mnu files and the menu bar they fill. A menu file
// is read for its ***MENUGROUP and its ***POPn pull-downs; other sections
// (toolbars, help strings, ...) have nothing to show in a console host and
// are skipped.
#include <algorithm>
#include <cwctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "acedads.h"
#include "hoststate.h"
#include "kvformat.h"
#include "kvhost.h"
#include "utf8.h"

using kvhost::detail::SameName;
using kvhost::detail::Upper;

namespace {

struct MenuItem {
    std::wstring label;
    std::wstring macro;
};

struct PullDown {
    std::wstring section; // POP1
    std::wstring alias;   // from a **name line
    std::wstring title;
    std::vector<MenuItem> items;
};

struct MenuGroup {
    std::wstring name;
    std::wstring file;
    std::vector<PullDown> pullDowns;
};

struct BarEntry {
    std::wstring group;
    std::wstring section;
};

std::vector<MenuGroup>& Groups() {
    static std::vector<MenuGroup> groups;
    return groups;
}

std::vector<BarEntry>& Bar() {
    static std::vector<BarEntry> bar;
    return bar;
}

MenuGroup* FindGroup(const std::wstring& name) {
    for (MenuGroup& group : Groups())
        if (SameName(group.name, name)) return &group;
    return nullptr;
}

const PullDown* FindPullDown(const MenuGroup& group, const std::wstring& name) {
    for (const PullDown& pop : group.pullDowns)
        if (SameName(pop.section, name) || (!pop.alias.empty() && SameName(pop.alias, name))) return &pop;
    return nullptr;
}

std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t\r") - first + 1);
}

// Reads a .mnu file; on failure error names the file, the line and what was expected.
bool ReadMenuFile(const std::wstring& path, MenuGroup& group, std::wstring& error) {
    std::ifstream in(kvwin32::ToPosixPath(path), std::ios::binary);
    if (!in) {
        error = L"Unable to open menu file " + path + L".";
        return false;
    }
    group.file = path;
    std::string bytes;
    int lineNumber = 0;
    PullDown* pop = nullptr;
    bool skipping = false;
    while (std::getline(in, bytes)) {
        ++lineNumber;
        const std::wstring line = Trim(kvwin32::FromUtf8(bytes));
        const auto where = [&] { return path + L", line " + std::to_wstring(lineNumber) + L": "; };
        if (line.empty() || line.compare(0, 2, L"//") == 0) continue;
        if (line.compare(0, 3, L"***") == 0) {
            const std::wstring section = Trim(line.substr(3));
            pop = nullptr;
            skipping = false;
            if (Upper(section).compare(0, 10, L"MENUGROUP=") == 0) {
                group.name = Trim(section.substr(10));
                if (group.name.empty()) {
                    error = where() + L"expected a menu group name after ***MENUGROUP=.";
                    return false;
                }
            } else if (Upper(section).compare(0, 3, L"POP") == 0 && section.size() > 3 &&
                       std::all_of(section.begin() + 3, section.end(),
                                   [](wchar_t c) { return iswdigit(c); })) {
                group.pullDowns.push_back(PullDown{Upper(section), {}, {}, {}});
                pop = &group.pullDowns.back();
            } else {
                skipping = true;
            }
            continue;
        }
        if (skipping) continue;
        if (!pop) {
            error = where() + L"expected ***MENUGROUP= or a ***POPn section before menu lines.";
            return false;
        }
        if (line.compare(0, 2, L"**") == 0) {
            pop->alias = Trim(line.substr(2));
            continue;
        }
        const size_t open = line.find(L'[');
        const size_t close = open == std::wstring::npos ? open : line.find(L']', open);
        if (open == std::wstring::npos || close == std::wstring::npos) {
            error = where() + L"expected a menu item with its label in [brackets].";
            return false;
        }
        MenuItem item{line.substr(open + 1, close - open - 1), Trim(line.substr(close + 1))};
        if (pop->title.empty() && pop->items.empty())
            pop->title = item.label;
        else
            pop->items.push_back(item);
    }
    if (group.name.empty()) {
        error = path + L": expected a ***MENUGROUP= line naming the menu group.";
        return false;
    }
    return true;
}

std::wstring WithoutAccelerators(const std::wstring& label) {
    std::wstring out;
    for (wchar_t c : label)
        if (c != L'&') out.push_back(c);
    return out;
}

int MenuLoadCommand(kvhost::CommandInput& input) {
    std::wstring path;
    const int rc = input.next(L"Enter name of menu file to load: ", path);
    if (rc != RTNORM) return rc == RTNONE ? RTNORM : rc;
    MenuGroup group;
    std::wstring error;
    if (!ReadMenuFile(path, group, error)) {
        acutPrintf(L"\n%s\n", error.c_str());
        return RTERROR;
    }
    if (FindGroup(group.name)) {
        acutPrintf(L"\nMenu group %s is already loaded.\n", group.name.c_str());
        return RTERROR;
    }
    Groups().push_back(group);
    return RTNORM;
}

int MenuBarCommand(kvhost::CommandInput&) {
    if (Bar().empty()) {
        acutPrintf(L"\nThe menu bar is empty.\n");
        return RTNORM;
    }
    int position = 0;
    for (const BarEntry& entry : Bar()) {
        const MenuGroup* group = FindGroup(entry.group);
        const PullDown* pop = group ? FindPullDown(*group, entry.section) : nullptr;
        acutPrintf(L"\n%d  %s.%s  %s", ++position, entry.group.c_str(), entry.section.c_str(),
                   pop ? WithoutAccelerators(pop->title).c_str() : L"");
        if (!pop) continue;
        for (const MenuItem& item : pop->items) {
            if (item.label == L"--")
                acutPrintf(L"\n     ----");
            else
                acutPrintf(L"\n     %s  %s", WithoutAccelerators(item.label).c_str(), item.macro.c_str());
        }
    }
    acutPrintf(L"\n");
    return RTNORM;
}

// The host has no view to change; zooming to the extents or to everything
// is accepted and leaves the drawing as it is.
int ZoomCommand(kvhost::CommandInput& input) {
    std::wstring option;
    const int rc = input.next(L"[All/Extents]: ", option);
    if (rc != RTNORM) return rc == RTNONE ? RTNORM : rc;
    const std::wstring upper = Upper(option[0] == L'_' ? option.substr(1) : option);
    if (upper == L"A" || upper == L"ALL" || upper == L"E" || upper == L"EXTENTS") return RTNORM;
    acutPrintf(L"\nZOOM: this host has no view; only All and Extents are available.\n");
    return RTERROR;
}

const bool menuCommandsRegistered = [] {
    kvhost::RegisterHostCommand(L"MENULOAD", MenuLoadCommand);
    kvhost::RegisterHostCommand(L"MENUBAR", MenuBarCommand);
    kvhost::RegisterHostCommand(L"ZOOM", ZoomCommand);
    return true;
}();

} // namespace

int acedMenuCmd(const ACHAR* command) {
    const std::wstring text = command ? command : L"";
    // P<n>=+<group>.<pull-down> inserts a pull-down at place n; P<n>=- removes the nth.
    size_t i = 0;
    if (text.empty() || (text[0] != L'P' && text[0] != L'p')) {
        acutPrintf(L"\nacedMenuCmd: \"%s\" is not a pull-down menu command this host knows.\n", text.c_str());
        return RTERROR;
    }
    ++i;
    int position = 0;
    while (i < text.size() && iswdigit(text[i]))
        position = position * 10 + (text[i++] - L'0');
    if (position < 1 || i >= text.size() || text[i] != L'=') {
        acutPrintf(L"\nacedMenuCmd: expected P<number>= in \"%s\".\n", text.c_str());
        return RTERROR;
    }
    const std::wstring action = text.substr(i + 1);
    auto& bar = Bar();
    if (action == L"-") {
        if (position > static_cast<int>(bar.size())) return RTERROR;
        bar.erase(bar.begin() + (position - 1));
        return RTNORM;
    }
    const size_t dot = action.find(L'.');
    if (action.empty() || action[0] != L'+' || dot == std::wstring::npos) {
        acutPrintf(L"\nacedMenuCmd: expected +group.pull-down in \"%s\".\n", text.c_str());
        return RTERROR;
    }
    const std::wstring groupName = action.substr(1, dot - 1);
    const std::wstring popName = action.substr(dot + 1);
    const MenuGroup* group = FindGroup(groupName);
    const PullDown* pop = group ? FindPullDown(*group, popName) : nullptr;
    if (!pop) {
        acutPrintf(L"\nacedMenuCmd: no pull-down %s.%s is loaded.\n", groupName.c_str(), popName.c_str());
        return RTERROR;
    }
    // One place per pull-down: inserting it again moves it.
    bar.erase(std::remove_if(bar.begin(), bar.end(),
                             [&](const BarEntry& e) {
                                 return SameName(e.group, group->name) && SameName(e.section, pop->section);
                             }),
              bar.end());
    const size_t at = std::min(static_cast<size_t>(position - 1), bar.size());
    bar.insert(bar.begin() + static_cast<std::ptrdiff_t>(at), BarEntry{group->name, pop->section});
    return RTNORM;
}

namespace kvhost {

std::vector<std::wstring> MenuBar() {
    std::vector<std::wstring> names;
    for (const BarEntry& entry : Bar())
        names.push_back(entry.group + L"." + entry.section);
    return names;
}

bool IsMenuGroupLoaded(const std::wstring& group) {
    return FindGroup(group) != nullptr;
}

namespace detail {
void ResetMenus() {
    Groups().clear();
    Bar().clear();
}
} // namespace detail

} // namespace kvhost
