#pragma once
// The achievement part of `lumora-inspect steam`.
#include "json.h"

namespace lumora {
class Library;
struct LibraryEntry;
struct SteamInstall;
}  // namespace lumora

namespace inspect {

// Reads the achievements of the PC's account under its Steam root, as the scan does, into
// `library`; gives {"totalAchievements", "gamesWithAchievements", "unlocked", "first", "last",
// "notes"}; a folder that cannot be read is one of the notes.
Json conquistas(lumora::Library& library, const lumora::SteamInstall& install);

// Adds "achievementsUnlocked" and "achievementsTotal" to a library entry's object.
void comConquistas(Json& entrada, const lumora::LibraryEntry& e);

}  // namespace inspect
