#include "engine/fx/audio_recipes.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

// A place in the file, kept as the start of an error message. Each step returns a longer copy and
// leaves the original usable for the next sibling. A full message reads: recipes.json: recipe
// "pick", tone 1, field "volume": value 2.000000 is outside 0.000000 to 1.000000.
class Where {
public:
    explicit Where(std::string_view source) : prefix(source) {}
    Where Recipe(const std::string& name) const { return Where(prefix + ": recipe \"" + name + "\""); }
    Where Tone(size_t index) const { return Where(prefix + ", tone " + std::to_string(index + 1)); }
    Where Field(const std::string& name) const { return Where(prefix + ", field \"" + name + "\""); }
    [[noreturn]] void Fail(const std::string& message) const {
        throw AudioRecipeError(prefix + ": " + message);
    }

private:
    std::string prefix;
};

float ReadNumber(const nlohmann::json& j, const Where& where, float min, float max) {
    if (!j.is_number()) where.Fail(std::string("expected a number, got ") + j.type_name());
    double v = j.get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // Both limits are allowed values.
    if (!(v >= min && v <= max))
        where.Fail("value " + std::to_string(v) + " is outside " + std::to_string(min) + " to " +
                   std::to_string(max));
    return static_cast<float>(v);
}

AudioTone ReadTone(const nlohmann::json& j, const Where& where) {
    if (!j.is_object()) where.Fail(std::string("expected an object, got ") + j.type_name());
    for (const char* required : {"wave", "frequency", "duration"})
        if (!j.contains(required)) where.Fail(std::string("missing required field \"") + required + "\"");
    AudioTone tone;
    bool hasEnd = false;
    for (auto& [key, value] : j.items()) {
        Where field = where.Field(key);
        if (key == "wave") {
            if (!value.is_string()) field.Fail(std::string("expected a wave name, got ") + value.type_name());
            auto wave = EnumFromString<Waveform>(value.get<std::string>());
            if (!wave)
                field.Fail("unknown wave \"" + value.get<std::string>() +
                           "\", expected Sine, Square, Triangle, Saw or Noise");
            tone.wave = *wave;
        } else if (key == "frequency") {
            tone.frequency =
                ReadNumber(value, field, AudioRecipes::kMinFrequency, AudioRecipes::kMaxFrequency);
        } else if (key == "endFrequency") {
            tone.endFrequency =
                ReadNumber(value, field, AudioRecipes::kMinFrequency, AudioRecipes::kMaxFrequency);
            hasEnd = true;
        } else if (key == "start") {
            tone.start = ReadNumber(value, field, 0, AudioRecipes::kMaxStartSeconds);
        } else if (key == "duration") {
            tone.duration = ReadNumber(value, field, 0, AudioRecipes::kMaxToneSeconds);
            if (tone.duration <= 0) field.Fail("a tone needs a duration above 0");
        } else if (key == "volume") {
            tone.volume = ReadNumber(value, field, 0, 1);
        } else if (key == "attack") {
            tone.attack = ReadNumber(value, field, 0, AudioRecipes::kMaxToneSeconds);
        } else if (key == "release") {
            tone.release = ReadNumber(value, field, 0, AudioRecipes::kMaxToneSeconds);
        } else {
            field.Fail("unknown field");
        }
    }
    if (!hasEnd) tone.endFrequency = tone.frequency;
    return tone;
}

}  // namespace

AudioRecipes AudioRecipes::Parse(std::string_view text, std::string_view sourceName) {
    Where file(sourceName);
    // With exceptions turned off, the parser marks bad text as discarded, and the failure can be
    // thrown as the AudioRecipeError that LoadRecipes catches.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) file.Fail("not valid JSON");
    if (!root.is_object()) file.Fail(std::string("expected an object of recipes, got ") + root.type_name());
    AudioRecipes table;
    for (auto& [name, tones] : root.items()) {
        Where recipe = file.Recipe(name);
        if (!tones.is_array()) recipe.Fail(std::string("expected a list of tones, got ") + tones.type_name());
        if (tones.empty()) recipe.Fail("has no tones");
        AudioRecipe r;
        r.name = name;
        for (size_t i = 0; i < tones.size(); ++i) r.tones.push_back(ReadTone(tones[i], recipe.Tone(i)));
        table.Add(std::move(r));
    }
    return table;
}

AudioRecipes AudioRecipes::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AudioRecipeError(path.string() + ": cannot open the sound recipe file");
    std::ostringstream text;
    // An empty file gives an empty string here, which Parse then rejects as not valid JSON.
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

// The pointer leads into the table's vector, so a later Add may leave it dangling.
const AudioRecipe* AudioRecipes::Find(std::string_view name) const {
    for (const AudioRecipe& r : recipes)
        if (r.name == name) return &r;
    return nullptr;
}

void AudioRecipes::Add(AudioRecipe recipe) {
    // Names stay unique: a recipe whose name is already present replaces the old one in its place,
    // and the order of the table does not change.
    for (AudioRecipe& r : recipes)
        if (r.name == recipe.name) {
            r = std::move(recipe);
            return;
        }
    recipes.push_back(std::move(recipe));
}

}  // namespace engine
