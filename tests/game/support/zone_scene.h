#pragma once
// The player, a wallet, a sound table and the effects for the pay zone and upgrade row tests.
// Build them inside a BuildScope so every field is set before they wake.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fx/particle_effect.h"
#include "engine/ui/fill_image.h"
#include "engine/ui/label.h"
#include "game/managers/particle_manager.h"
#include "game/profiles/unlock_profile.h"
#include "support/dine_in_scene.h"

namespace game::testing {

// Where a zone's player stands outside every zone.
inline const glm::vec3 kOutsideZones{0, 0, -20};

class ZoneScene : public DineInScene {
protected:
    // A wallet that starts a fresh store with `cash`.
    CashManager& MakeWalletWith(int32_t cash) {
        CashManager& wallet = MakeWallet();
        wallet.totalCash = cash;
        wallet.cashText = &GetScene().CreateObject("CashText").AddComponent<engine::Label>();
        return wallet;
    }

    // "RemoveCoins", "Unlock" and "Upgrade", each with a clip of its own name on its own source.
    AudioManager& MakeSounds() {
        engine::Scene& s = GetScene();
        const std::vector<std::string> names = {"RemoveCoins", "Unlock", "Upgrade"};
        engine::Audio::Of(s).SetRecipes(engine::AudioRecipes::Parse(R"({
            "RemoveCoins": [{"wave": "Sine", "frequency": 440, "duration": 0.1}],
            "Unlock": [{"wave": "Sine", "frequency": 520, "duration": 0.1}],
            "Upgrade": [{"wave": "Sine", "frequency": 660, "duration": 0.1}]})",
                                                                    "zone test recipes"));
        engine::GameObject& o = s.CreateObject("Audio");
        AudioManager& audio = o.AddComponent<AudioManager>();
        for (const std::string& n : names) {
            auto& source = s.CreateObject(n + "Source", &o.transform()).AddComponent<engine::AudioSource>();
            audio.sounds.push_back(Sounds{n, engine::AudioClip{n}, source, 0.5f, 1.0f, false});
        }
        return audio;
    }

    ParticleManager& MakeEffects() {
        engine::Scene& s = GetScene();
        ParticleManager& effects = s.CreateObject("Effects").AddComponent<ParticleManager>();
        effects.unlockVfx = &s.CreateObject("UnlockVfx").AddComponent<engine::ParticleEffect>();
        effects.upgradeVfx = &s.CreateObject("UpgradeVfx").AddComponent<engine::ParticleEffect>();
        return effects;
    }

    engine::Prefab NoteTemplate() {
        if (!note) note = engine::Prefab{GetScene().CreateTemplate("Note")};
        return note;
    }

    // A zone at `at` with its display (label and fill), a trigger 2 x 2, and `station` to build.
    // Steps come every frame unless a delay is given; notes fly for 10 s, so none has landed
    // while a test counts them under cashTweenPos.
    UnlockProfile& MakeUnlockZone(const std::string& name, glm::vec3 at, int32_t price, int32_t id,
                                  UnlockType type, engine::GameObject& station, float cashGivingDelay = 0) {
        engine::Scene& s = GetScene();
        engine::GameObject& o = s.CreateObject(name);
        o.transform().SetPosition(at);
        engine::Collider& trigger = AddTrigger(o, {2, 1, 2});
        engine::GameObject& canvas = s.CreateObject("Canvas", &o.transform());
        engine::GameObject& notes = s.CreateObject("Notes", &o.transform());
        UnlockProfile& zone = o.AddComponent<UnlockProfile>();
        zone.type = type;
        zone.prefsId = id;
        zone.itemPrice = price;
        zone.priceFiller = &s.CreateObject("Fill", &canvas.transform()).AddComponent<engine::FillImage>();
        zone.priceText = &s.CreateObject("Price", &canvas.transform()).AddComponent<engine::Label>();
        zone.associatedItem = &station;
        zone.fillerCanvas = &canvas;
        zone.unlockCol = &trigger;
        zone.tweenDelay = 10;
        zone.cashGivingDelay = cashGivingDelay;
        zone.cashPrefab = NoteTemplate();
        zone.cashTweenPos = &notes.transform();
        zone.easeType = engine::Ease::OutBack;
        return zone;
    }

    // Banknotes that have flown into a zone (and not yet gone back to the pool).
    static size_t NotesIn(const UnlockProfile& zone) { return zone.cashTweenPos->ChildCount(); }

    engine::Prefab note;
};

}  // namespace game::testing
