#pragma once
// The table of sound recipes, read from a JSON file (assets/sounds/recipes.json):
//
//   { "pick": [ { "wave": "Square", "frequency": 660, "endFrequency": 990, "duration": 0.07,
//                 "volume": 0.35, "attack": 0.003, "release": 0.05 } ],
//     "order": [ { "wave": "Sine", "frequency": 880, "duration": 0.2 },
//                { "wave": "Sine", "frequency": 1320, "start": 0.12, "duration": 0.3 } ] }
//
// Each recipe is a list of tones. "wave", "frequency" and "duration" are required; the other
// fields default as AudioTone does ("endFrequency" defaults to "frequency").
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fx/audio_recipe.h"

namespace engine {

// A recipe file that cannot be read or has a bad field. The message names the file, the recipe,
// the tone and the field.
class AudioRecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioRecipes {
public:
    // Limits that keep a typo from asking for minutes of audio or inaudible pitches.
    static constexpr float kMaxToneSeconds = 5;
    // A tone may start this far in: a music loop is a long run of short notes.
    static constexpr float kMaxStartSeconds = 60;
    static constexpr float kMinFrequency = 1;
    static constexpr float kMaxFrequency = 20000;

    // Throw AudioRecipeError.
    static AudioRecipes LoadFile(const std::filesystem::path& path);
    static AudioRecipes Parse(std::string_view json, std::string_view sourceName);

    // nullptr when there is no recipe of that name.
    const AudioRecipe* Find(std::string_view name) const;
    const std::vector<AudioRecipe>& All() const { return recipes; }
    bool Empty() const { return recipes.empty(); }

    void Add(AudioRecipe recipe);

private:
    std::vector<AudioRecipe> recipes;
};

}  // namespace engine
