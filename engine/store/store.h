#pragma once
// The persistent store: a flat map from text keys to 32-bit integers and floats that survives
// restarts.
//   PrefsStore       reads from memory, writes to a SQLite file in the background (or memory only)
//   StoreError       the save file can be neither opened nor created
//   DefaultSavePath  where the game keeps its save file
//   SettingsFile     the player's sound, vibration and fullscreen settings, in a JSON file
#include "engine/store/prefs_store.h"
#include "engine/store/save_path.h"
#include "engine/store/settings_file.h"
#include "engine/store/store_error.h"
