#pragma once
// Effects and feedback.
//
//   ParticleEffect   play / stop a simple particle effect; the renderer draws its particles
//   ParticleEffectSystem  scene system: the live effects, their particles as billboards
//   AudioClip        a clip named by its sound recipe
//   AudioRecipes     the recipe table (assets/sounds/recipes.json); Synthesize makes PCM
//   AudioSource      plays one clip at a time: clip, loop, volume, pitch
//   Audio            scene system: the audio device (NullAudioDevice headless), the clips
//   AudioDevice      the seam to the platform's sound output
//   AudioMixer       mixes playing clips (pitch, loop, volume) for a real output device
//   Haptics          scene system: rigid-impact pulses, counted on desktop
#include "engine/fx/audio.h"
#include "engine/fx/audio_clip.h"
#include "engine/fx/audio_device.h"
#include "engine/fx/audio_mixer.h"
#include "engine/fx/audio_recipe.h"
#include "engine/fx/audio_recipes.h"
#include "engine/fx/audio_source.h"
#include "engine/fx/haptics.h"
#include "engine/fx/null_audio_device.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/particle_effect_system.h"

namespace engine {

// Makes the effect components known to the scene loader.
void RegisterFxTypes();

}  // namespace engine
