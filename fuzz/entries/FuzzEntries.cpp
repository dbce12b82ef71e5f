/*
 * Maps entry names to reader functions in one constant table, which callers either walk through
 * Entries or search by exact name through FindEntry.
 */
#include "fuzz/entries/FuzzEntries.h"

namespace fuzzentry {

namespace {

constexpr NamedEntry kEntries[] = {
    {"short_lines", ShortLines},
    {"six_lines", SixLines},
    {"name_lists", NameLists},
    {"item_table", ItemTable},
    {"magic_table", MagicTable},
    {"stat_table", StatTable},
    {"save_file", SaveFile},
    {"game_ini", GameIni},
    {"dir_txt", DirTxt},
    {"loop_points", LoopPoints},
    {"png", Png},
    {"wav", Wav},
    {"ogg", Ogg},
    {"map_file", MapFile},
    {"object_pages", ObjectPages},
    {"formations", Formations},
};

}  // namespace

std::span<const NamedEntry> Entries() {
    return kEntries;
}

Entry FindEntry(std::string_view name) {
    for (const NamedEntry& entry : kEntries) {
        if (name == entry.name) return entry.run;
    }
    // Null means that no entry has this name, so the caller must test the result before calling
    // it.
    return nullptr;
}

}  // namespace fuzzentry
